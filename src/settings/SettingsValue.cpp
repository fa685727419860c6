#include "SettingsValue.h"

#include "common/HexText.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

double parseHex(QStringView digits)
{
    double value = 0;
    for (QChar c : digits)
        value = value * 16 + HexText::digit(c);
    return value;
}

// Length of the decimal number at the start of text (after sign), 0 when none.
qsizetype decimalLength(QStringView text)
{
    qsizetype i = 0;
    bool digits = false;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
        digits = true;
    }
    if (i < text.size() && text[i] == u'.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            digits = true;
        }
    }
    if (!digits)
        return 0;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j]))
                ++j;
            i = j;
        }
    }
    return i;
}

// The length of infinity's word ("inf" or "infinity", any letter case) at the start of text when
// it stands alone, else 0: "info" is no number.
qsizetype infinityLength(QStringView text)
{
    for (const QLatin1String word : {QLatin1String("infinity"), QLatin1String("inf")}) {
        if (!text.startsWith(word, Qt::CaseInsensitive))
            continue;
        const QStringView rest = text.mid(word.size());
        const bool alone =
            rest.isEmpty() || !(rest.front().isLetterOrNumber() || rest.front() == u'_');
        return alone ? word.size() : 0;
    }
    return 0;
}

bool isHexPrefix(QStringView text)
{
    return text.size() >= 2 && text[0] == u'&' && (text[1] == u'h' || text[1] == u'H');
}

qsizetype hexDigitsLength(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && HexText::digit(text[i]) >= 0)
        ++i;
    return i;
}

// The number a settings file reads at the start of the text, with no blank before it.
struct Numeral
{
    qsizetype length = 0; // characters it takes; 0 when the text begins with no number
    double value = 0;
    bool infinity = false; // infinity's word, not digits
};

Numeral hexNumeral(QStringView text)
{
    const qsizetype digits = hexDigitsLength(text.mid(2));
    if (digits == 0)
        return {};
    return {2 + digits, parseHex(text.mid(2, digits))};
}

// "&h" and hexadecimal digits, or an optional sign and then infinity's word or decimal digits.
Numeral readNumeral(QStringView text)
{
    if (isHexPrefix(text))
        return hexNumeral(text);
    const qsizetype signLength = !text.isEmpty() && (text[0] == u'-' || text[0] == u'+') ? 1 : 0;
    const double sign = signLength && text[0] == u'-' ? -1 : 1;
    const QStringView rest = text.mid(signLength);
    constexpr double top = std::numeric_limits<double>::max();
    // Infinity is beyond every range, as a number too large for a double is.
    if (const qsizetype word = infinityLength(rest))
        return {signLength + word, sign * top, true};
    const qsizetype length = decimalLength(rest);
    if (length == 0)
        return {};
    bool ok = false;
    const double value = rest.first(length).toString().toDouble(&ok);
    if (!ok && std::isinf(value)) // beyond the largest double: the largest it is
        return {signLength + length, sign * top};
    return {signLength + length, ok ? sign * value : 0};
}

} // namespace

namespace SettingsValue {

double numericParse(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    return readNumeral(text.mid(i)).value;
}

qint64 toInteger(QStringView text)
{
    const double value = std::trunc(numericParse(text));
    // 2^63 is exactly representable; anything at or beyond it is held to the nearest end,
    // never wrapped to the other one.
    constexpr double limit = 9223372036854775808.0;
    if (std::isnan(value))
        return 0;
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value < -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value);
}

bool isNumber(QStringView text)
{
    const Numeral numeral = readNumeral(text);
    return numeral.length > 0 && numeral.length == text.size() && !numeral.infinity;
}

bool isHexBytes(QStringView text)
{
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c == u' ' || HexText::digit(c) >= 0; });
}

bool isColour(QStringView text)
{
    if (!isNumber(text))
        return false;
    // The range colourValue keeps; beyond it a colour would read as black.
    const double value = std::trunc(numericParse(text));
    return value >= -2147483648.0 && value <= 4294967295.0;
}

QString realText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString hexText(const QByteArray &bytes)
{
    return HexText::hexadecimal(bytes);
}

QByteArray hexBytes(QStringView text)
{
    return HexText::plain(text.toString());
}

QString colourText(uint value)
{
    return QStringLiteral("&h") + QString::number(value, 16).toUpper().rightJustified(8, u'0');
}

uint colourValue(QStringView text)
{
    const double value = std::trunc(numericParse(text));
    if (std::isnan(value) || value < -2147483648.0 || value > 4294967295.0)
        return 0;
    return static_cast<uint>(static_cast<qint64>(value) & 0xFFFFFFFF);
}

uint colourFromQColor(const QColor &colour)
{
    const QRgb rgba = colour.rgba();
    return (uint(255 - qAlpha(rgba)) << 24) | (rgba & 0x00FFFFFF);
}

QColor colourToQColor(uint value)
{
    const int alpha = 255 - int(value >> 24);
    return QColor::fromRgba(qRgba(qRed(value), qGreen(value), qBlue(value), alpha));
}

uint colourOf(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QColor)
        return colourFromQColor(value.value<QColor>());
    return value.toUInt();
}

QString listText(const QStringList &list)
{
    return list.join(u'\t');
}

QStringList listValue(const QString &text, qsizetype maxEntries)
{
    QStringList list;
    if (text.isEmpty())
        return list;
    qsizetype start = 0;
    while (list.size() < maxEntries) {
        const qsizetype tab = text.indexOf(u'\t', start);
        list.append(text.mid(start, tab < 0 ? -1 : tab - start));
        if (tab < 0)
            break;
        start = tab + 1;
    }
    return list;
}

QString frameText(const QRect &frame)
{
    return QStringLiteral("%1,%2,%3,%4")
        .arg(frame.left())
        .arg(frame.top())
        .arg(frame.width())
        .arg(frame.height());
}

QRect frameValue(const QString &text, bool *ok)
{
    const QStringList parts = text.split(u',');
    *ok = parts.size() == 4;
    if (!*ok)
        return {};
    auto field = [&](int i) {
        const qint64 v = toInteger(parts.at(i));
        constexpr qint64 limit = std::numeric_limits<int>::max() / 2;
        return int(qBound(-limit, v, limit));
    };
    return QRect(field(0), field(1), field(2), field(3));
}

QString withoutLineBreaks(const QString &value)
{
    if (!value.contains(u'\r') && !value.contains(u'\n'))
        return value;
    QString result = value;
    result.replace(QLatin1String("\r\n"), QLatin1String(" "));
    result.replace(u'\r', u' ');
    result.replace(u'\n', u' ');
    return result;
}

} // namespace SettingsValue
