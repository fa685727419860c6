#pragma once

#include <QByteArray>

// Removes terminal escape sequences from received bytes. A sequence is ESC "[", any run of
// bytes that are not ASCII letters and one letter; or, where no letter follows the "[" or no
// "[" follows ESC, ESC and one byte from 0x30 to 0x7E. Matches are found left to right and do
// not overlap, like a regular-expression replace-all would find them.
class EscapeFilter
{
public:
    bool ConvertESCD = false;    // ESC [ n D becomes n backspaces first
    bool HandleEscHome = false;  // keep ESC "[;H" for the home rule
    bool HandleEscEnd = false;   // keep ESC "[;F" for the update rule
    bool HandleEscClear = false; // keep ESC "[2J" for the clear rule

    // keepColour: the text is for a display that renders colours, so colour and style
    // sequences (ending in 'm') stay and every other sequence goes.
    QByteArray DeleteANSIescapes(const QByteArray &text, bool keepColour) const;
    // The same on text itself: nothing is allocated unless text is shared or a cursor-back
    // sequence grows it.
    void DeleteANSIescapesInPlace(QByteArray &text, bool keepColour) const;

    // The largest number of backspaces one cursor-back sequence turns into. A count beyond
    // any screen is input noise; this bound keeps it from exhausting memory.
    static constexpr int maxCursorBack = 65535;

private:
    QByteArray convertCursorBack(const QByteArray &text) const;
    qsizetype compact(char *data, qsizetype size, bool keepColour) const;
    bool keeps(const char *match, qsizetype length, bool csi, bool keepColour) const;
};
