#include "common/HexText.h"

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

// Reads hex digits from the left up to the first character that is not one.
int hexValue(QStringView pair)
{
    int value = 0;
    for (QChar c : pair) {
        const int digit = HexText::digit(c);
        if (digit < 0)
            break;
        value = value * 16 + digit;
    }
    return value;
}

} // namespace

namespace HexText {

int digit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

QString hexadecimal(const QByteArray &text)
{
    return QString::fromLatin1(text.toHex(' ').toUpper());
}

QByteArray plain(const QString &hexText)
{
    QString text = hexText;
    text.remove(QLatin1Char(' '));
    QByteArray bytes;
    bytes.reserve(text.size() / 2 + 1);
    for (qsizetype i = 0; i < text.size(); i += 2)
        bytes.append(char(hexValue(QStringView(text).mid(i, 2))));
    return bytes;
}

QString rows(QByteArrayView bytes, int perRow)
{
    QString out;
    out.reserve(bytes.size() * 3);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = quint8(bytes[i]);
        out += QLatin1Char(HexDigits[byte >> 4]);
        out += QLatin1Char(HexDigits[byte & 15]);
        if (perRow > 0 && i % perRow < perRow - 1)
            out += QLatin1Char(' ');
    }
    return out;
}

QString characters(QByteArrayView bytes, QChar placeholder)
{
    QString out;
    out.reserve(bytes.size());
    // Control codes (below 32, DEL and the C1 codes 0x80 to 0x9F) have no glyph: the placeholder
    // stands for them. Every other byte shows as its Latin-1 character.
    for (char c : bytes) {
        const quint8 byte = quint8(c);
        out += byte < 32 || (byte >= 0x7F && byte <= 0x9F) ? placeholder : QChar::fromLatin1(c);
    }
    return out;
}

} // namespace HexText
