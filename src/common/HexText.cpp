#include "common/HexText.h"

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

int hexDigit(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        return c.unicode() - 'a' + 10;
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - 'A' + 10;
    return -1;
}

// Reads hex digits from the left up to the first character that is not one.
int hexValue(QStringView pair)
{
    int value = 0;
    for (QChar c : pair) {
        const int digit = hexDigit(c);
        if (digit < 0)
            break;
        value = value * 16 + digit;
    }
    return value;
}

} // namespace

namespace HexText {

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
