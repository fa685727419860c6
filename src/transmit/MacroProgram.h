#pragma once

#include "MacroParser.h"

#include <QByteArray>
#include <QList>

// One thing the macro thread does, with its argument already read: the thread only switches on
// the kind. A send step waits for the data thread to finish before the next step runs.
struct MacroStep
{
    enum class Kind { Send, Wait, SetRTS, SetDTR, SetBreak, ClearBreak, TimedBreak };

    Kind kind = Kind::Send;
    QByteArray bytes;     // Send: escapes expanded, ready for the send path
    double seconds = 0.0; // Wait, TimedBreak (TimedBreak: at least the minimum break time)
    bool on = false;      // SetRTS, SetDTR

    // seconds as a whole number of microseconds, never negative, bounded to about a year
    qint64 microseconds() const;

    static MacroStep send(const QByteArray &bytes);
    friend bool operator==(const MacroStep &a, const MacroStep &b)
    {
        return a.kind == b.kind && a.bytes == b.bytes && a.seconds == b.seconds && a.on == b.on;
    }
};

// A parsed macro ready to run: the steps run repeatCount times, or until aborted when it is 0.
class MacroProgram
{
public:
    int repeatCount = 1;
    QList<MacroStep> steps;

    bool runsUntilAborted() const { return repeatCount == 0; }

    static MacroProgram fromText(const QByteArray &macroText);
    static MacroProgram fromParsed(const ParsedMacro &parsed);
    static MacroStep stepFor(const MacroPart &part);

    // Automatic prefix and postfix macros around data: only the two macro texts are read for
    // tags and escapes; the data is sent exactly as it stands, joined to the neighbouring text.
    static MacroProgram wrap(const QByteArray &prefixText, const QByteArray &data,
                             const QByteArray &postfixText);
};
