#pragma once

#include "KeyModifiers.h"

#include <QByteArray>

// The window's choice of line end for Return (and every sent line) and for the keypad Enter.
// Modes: 0 CR+LF, 1 CR, 2 LF, 3 the custom bytes, 4 nothing.
struct EnterKeySettings
{
    int EnterKeyEmulation{};
    QByteArray EnterKeyEmulationCustomSequence;
    int NumPadEnterKeyEmulation{};
    QByteArray NumPadEnterKeyEmulationCustomSequence;
};

namespace EnterKeyEmulation {

enum Mode { CRLF = 0, CR = 1, LF = 2, Custom = 3, None = 4 };

// Shift gives CR, Option LF, both CR LF; otherwise the mode decides (an unknown mode is CR LF).
QByteArray sequenceFor(int mode, const QByteArray &custom, KeyModifiers modifiers);
// Every line end (CR LF, CR or LF) replaced by the Return sequence.
QByteArray EmulateEnterKey(const QByteArray &text, const EnterKeySettings &settings,
                           KeyModifiers modifiers);
// Every byte 3 (the keypad Enter) replaced by the keypad Enter sequence; line ends left alone.
QByteArray EmulateNumPadEnterKey(const QByteArray &text, const EnterKeySettings &settings,
                                 KeyModifiers modifiers);

} // namespace EnterKeyEmulation
