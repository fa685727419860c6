/*
 * Writes doubles as text and reads decimal numbers from the start of a text, without the user's
 * locale. All reading rests on lengthOf, which measures the leading number: isNumeric compares
 * that length with the whole text, and numericValue hands just that prefix to valueOf. The UTF-16
 * and byte overloads share the same templates, so both accept the same grammar. label rounds first
 * and then leaves the spelling to format.
 */
#include "ChartNumbers.h"

#include <QLocale>

#include <charconv>
#include <cmath>

namespace ChartNumbers {

namespace {

template<typename C>
bool digit(C c)
{
    return c >= C('0') && c <= C('9');
}

template<typename C>
qsizetype digitsFrom(const C *text, qsizetype size, qsizetype i)
{
    while (i < size && digit(text[i]))
        ++i;
    return i;
}

// Returns 0 without at least one mantissa digit, so "-" and "." are no numbers, while "5."
// measures 2 and ".5" measures 2.
template<typename C>
qsizetype lengthOf(const C *text, qsizetype size)
{
    qsizetype i = 0;
    if (i < size && (text[i] == C('-') || text[i] == C('+')))
        ++i;
    const qsizetype intStart = i;
    i = digitsFrom(text, size, i);
    qsizetype mantissaDigits = i - intStart;
    if (i < size && text[i] == C('.')) {
        const qsizetype fraction = digitsFrom(text, size, i + 1);
        mantissaDigits += fraction - (i + 1);
        if (mantissaDigits > 0)
            i = fraction;
    }
    if (mantissaDigits == 0)
        return 0;
    // An exponent counts only once a digit follows it; otherwise the number ends before the "e":
    // "12e+" measures 2, "12e+3" measures 5.
    if (i < size && (text[i] == C('e') || text[i] == C('E'))) {
        qsizetype e = i + 1;
        if (e < size && (text[e] == C('-') || text[e] == C('+')))
            ++e;
        const qsizetype end = digitsFrom(text, size, e);
        if (end > e)
            i = end;
    }
    return i;
}

// The value of a number of the grammar, in ASCII.
double valueOf(const char *begin, const char *end)
{
    // std::from_chars takes a leading "-" but no "+".
    if (*begin == '+')
        ++begin;
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error == std::errc::result_out_of_range) {
        // Too large or too small for a double: infinity of that sign, or zero.
        const bool negative = *begin == '-';
        const char *e = begin;
        while (e < end && *e != 'e' && *e != 'E')
            ++e;
        // The exponent's sign tells the two cases apart: "1e400" gives infinity, "-1e-400" gives
        // -0.
        const bool tiny = e + 1 < end && e[1] == '-';
        const double size = tiny ? 0.0 : HUGE_VAL;
        return negative ? -size : size;
    }
    return stop == begin ? 0 : value;
}

} // namespace

QString format(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    if (value == 0)
        return QStringLiteral("0");
    const double size = std::abs(value);
    const char form = size >= 1e-5 && size < 1e15 ? 'f' : 'g';
    return QString::number(value, form, QLocale::FloatingPointShortest);
}

QString label(double value)
{
    if (!std::isfinite(value))
        return format(value);
    // Rounding through text in the C locale is exact: the shortest form of the rounded double
    // spells those digits and no more.
    char digits[32];
    // Seven digits turn 1234567.89 into "1234568". The longest results, such as "-1.234567e-308",
    // fit well within the buffer; on an error the value stays unrounded.
    const auto [end, error] =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 7);
    double rounded = value;
    if (error == std::errc())
        std::from_chars(digits, end, rounded);
    return format(rounded);
}

qsizetype numberLength(QStringView text)
{
    return lengthOf(text.utf16(), text.size());
}

qsizetype numberLength(QByteArrayView text)
{
    return lengthOf(text.data(), text.size());
}

bool isNumeric(QStringView text)
{
    return !text.isEmpty() && numberLength(text) == text.size();
}

bool isNumeric(QByteArrayView text)
{
    return !text.isEmpty() && numberLength(text) == text.size();
}

double numericValue(QByteArrayView text)
{
    const qsizetype length = numberLength(text);
    // valueOf reads its first character unchecked, so a length of 0 must not reach it.
    return length == 0 ? 0 : valueOf(text.data(), text.data() + length);
}

double numericValue(QStringView text)
{
    const qsizetype length = numberLength(text);
    if (length == 0)
        return 0;
    // The number is ASCII by its grammar.
    const QByteArray ascii = text.first(length).toLatin1();
    return valueOf(ascii.constData(), ascii.constData() + ascii.size());
}

} // namespace ChartNumbers
