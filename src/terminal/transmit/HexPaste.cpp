/*
 * Decides what a paste sends: in hex view, pairs of hex digits become bytes, and elsewhere the
 * text goes out as UTF-8.
 */
#include "HexPaste.h"

#include "SendStringEntry.h"

HexPaste HexPaste::decode(const QString &clipboardText)
{
    HexPaste result;
    if (clipboardText.isEmpty())
        return result;
    QByteArray digits;
    for (const QChar c : clipboardText) {
        if (c.isSpace())
            continue;
        if (!SendStringEntry::isHexDigit(c)) {
            // One character that is neither white space nor a hex digit refuses the whole paste,
            // and no bytes are returned.
            result.kind = Kind::Refused;
            return result;
        }
        digits.append(char(c.unicode()));
    }
    if (digits.isEmpty())
        return result; // white space only: nothing to send
    // An odd count cannot form whole bytes, so "12 3" goes out as the four characters typed, while
    // "12 34" becomes two bytes.
    if (digits.size() % 2 != 0) {
        result.kind = Kind::Text;
        result.bytes = clipboardText.toUtf8();
    } else {
        result.kind = Kind::Bytes;
        result.bytes = QByteArray::fromHex(digits);
    }
    return result;
}

HexPaste HexPaste::forView(const QString &clipboardText, bool hexView)
{
    if (hexView)
        return decode(clipboardText);
    HexPaste result;
    if (!clipboardText.isEmpty()) {
        result.kind = Kind::Text;
        result.bytes = clipboardText.toUtf8();
    }
    return result;
}
