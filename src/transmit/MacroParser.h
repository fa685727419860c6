#pragma once

#include "MacroPart.h"

#include <QByteArray>
#include <QList>

// A macro text cut into its pieces: the first <repeat N> tag gives how often the pieces run
// (0: until aborted), every other tag between "<" and the next ">" on its line becomes a piece.
struct ParsedMacro
{
    int repeatCount = 1;
    QList<MacroPart> parts;
};

class MacroParser
{
public:
    static ParsedMacro parse(const QByteArray &macroText);

    // Takes the first repeat tag out of text; returns its count, or -1 when there is none.
    static int takeRepeatTag(QByteArray &text);
    static QList<MacroPart> splitAtTags(const QByteArray &text);
};
