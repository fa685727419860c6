/*
 * Replaces line ends and keypad Enter bytes in outgoing text with the configured sequence. Both
 * replacing functions ask sequenceFor() once, so a single choice of mode and modifiers holds for
 * the whole text, and then copy the other bytes unchanged.
 */
#include "EnterKeyEmulation.h"

namespace EnterKeyEmulation {

QByteArray sequenceFor(int mode, const QByteArray &custom, KeyModifiers modifiers)
{
    // The modifiers are tested before the mode, so Shift sends a CR even in mode None or Custom.
    if (modifiers.shift && !modifiers.option)
        return QByteArray("\r");
    if (modifiers.option && !modifiers.shift)
        return QByteArray("\n");
    if (modifiers.shift && modifiers.option)
        return QByteArray("\r\n");
    switch (mode) {
    case CR:
        return QByteArray("\r");
    case LF:
        return QByteArray("\n");
    case Custom:
        return custom;
    case None:
        // An empty sequence makes the callers drop the line end or keypad byte altogether; an
        // empty custom sequence does the same.
        return QByteArray();
    default:
        return QByteArray("\r\n");
    }
}

QByteArray EmulateEnterKey(const QByteArray &text, const EnterKeySettings &settings,
                           KeyModifiers modifiers)
{
    const QByteArray sequence = sequenceFor(settings.EnterKeyEmulation,
                                            settings.EnterKeyEmulationCustomSequence, modifiers);
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            // The LF of a CR LF pair is skipped so that the pair yields one sequence: in LF mode
            // "a\r\nb" becomes "a\nb". A pair split over two calls yields two.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += sequence;
        } else if (text[i] == '\n') {
            out += sequence;
        } else {
            out += text[i];
        }
    }
    return out;
}

QByteArray EmulateNumPadEnterKey(const QByteArray &text, const EnterKeySettings &settings,
                                 KeyModifiers modifiers)
{
    const QByteArray sequence =
        sequenceFor(settings.NumPadEnterKeyEmulation,
                    settings.NumPadEnterKeyEmulationCustomSequence, modifiers);
    QByteArray out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\x03')
            out += sequence;
        else
            out += c;
    }
    return out;
}

} // namespace EnterKeyEmulation
