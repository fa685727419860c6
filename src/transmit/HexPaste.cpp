#include "HexPaste.h"

#include "SendStringEntry.h"

#include <QRegularExpression>

namespace {

// Hex as people write it: pairs (or single digits) between white space, mostly hex digits.
bool looksLikeHex(const QString &text, qsizetype hexDigits, qsizetype characters)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    for (const QString &token : text.split(space, Qt::SkipEmptyParts)) {
        if (token.size() > 2)
            return false;
    }
    return hexDigits * 2 >= characters;
}

} // namespace

HexPaste HexPaste::decode(const QString &clipboardText)
{
    HexPaste result;
    QByteArray digits;
    qsizetype characters = 0;
    for (const QChar c : clipboardText) {
        if (c.isSpace())
            continue;
        ++characters;
        if (SendStringEntry::isHexDigit(c))
            digits.append(char(c.unicode()));
    }
    if (characters == 0)
        return result; // nothing, or white space only: nothing to send
    if (digits.size() < characters) {
        // Hex with a mistyped pair would reach the device as garbage: refused. Ordinary text
        // goes out as text.
        if (looksLikeHex(clipboardText, digits.size(), characters)) {
            result.kind = Kind::Refused;
            return result;
        }
        result.kind = Kind::Text;
        result.bytes = clipboardText.toUtf8();
    } else if (digits.size() % 2 != 0) {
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
