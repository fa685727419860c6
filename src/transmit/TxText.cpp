/*
 * Compares text with only A to Z folded to lower case, and reads numbers out of loose text. The
 * byte comparisons build on asciiLower and equalsIgnoreAsciiCase, so bytes of multi-byte
 * characters must match exactly.
 */
#include "TxText.h"

#include <cmath>

namespace TxText {

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool equalsIgnoreAsciiCase(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

bool textEqualsIgnoreAsciiCase(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x == y)
            continue;
        // The test for 128 comes before narrowing to char, which could make two different
        // characters look equal. So é and É differ.
        if (x >= 128 || y >= 128 || asciiLower(char(x)) != asciiLower(char(y)))
            return false;
    }
    return true;
}

bool startsWithIgnoreAsciiCase(QByteArrayView text, QByteArrayView prefix)
{
    return text.size() >= prefix.size() && equalsIgnoreAsciiCase(text.first(prefix.size()), prefix);
}

qsizetype indexOfIgnoreAsciiCase(QByteArrayView text, QByteArrayView needle, qsizetype from)
{
    // A negative start counts as 0. An empty needle matches at the start position if that is
    // within the text.
    for (qsizetype i = qMax<qsizetype>(from, 0); i + needle.size() <= text.size(); ++i) {
        if (equalsIgnoreAsciiCase(text.sliced(i, needle.size()), needle))
            return i;
    }
    return -1;
}

double leadingNumber(QByteArrayView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    double sign = 1.0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        sign = text[i++] == '-' ? -1.0 : 1.0;
    double value = 0.0;
    bool digits = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, digits = true)
        value = value * 10.0 + (text[i] - '0');
    // A fraction needs no digits before the point: ".5" gives 0.5 and "-12.5x" gives -12.5.
    if (i < text.size() && text[i] == '.') {
        double scale = 0.1;
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10.0) {
            value += (text[i] - '0') * scale;
            digits = true;
        }
    }
    // A lone sign or point has no digits, and a very long number can reach infinity; both give 0.
    if (!digits || !std::isfinite(value))
        return 0.0;
    return sign * value;
}

} // namespace TxText
