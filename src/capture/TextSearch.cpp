/*
 * Finds a pattern in text or in raw bytes and reports the start, the length and a position for the
 * next search. The hex entry point chooses between a digit search and a text-column search, which
 * build their hits through one helper. No state is kept between calls, so findPos has to be
 * carried from one call to the next.
 */
#include "capture/TextSearch.h"

#include "common/HexText.h"

#include <array>

namespace {

TextSearch::Result match(qsizetype first, qsizetype count)
{
    return {true, first, count, first + count - 1};
}

int digitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

} // namespace

TextSearch::Result TextSearch::plain(const QString &text, const QString &pattern, qsizetype findPos)
{
    Result result;
    result.findPos = findPos;
    if (pattern.isEmpty())
        return result;
    qsizetype at = text.indexOf(pattern, qMin(findPos, text.size()), Qt::CaseInsensitive);
    if (at < 0 && findPos > 0) {
        result.findPos = 0;
        at = text.indexOf(pattern, 0, Qt::CaseInsensitive);
    }
    if (at < 0)
        return result;
    // Unlike in the byte searches, findPos is the match's start here, so a search repeated from it
    // finds the same match.
    return {true, at, pattern.size(), at};
}

TextSearch::Result TextSearch::hex(QByteArrayView data, const QString &pattern, int format,
                                   qsizetype findPos, QChar placeholder)
{
    Result result = format == 1
                        ? hexDigits(data, pattern, qMax<qsizetype>(0, findPos))
                        : textColumn(data, pattern, qMax<qsizetype>(0, findPos), placeholder);
    // The helpers fail with a default Result, so the caller's findPos is put back, even a negative
    // one that was raised to 0 for the search.
    if (!result.found)
        result.findPos = findPos;
    return result;
}

TextSearch::Result TextSearch::hexDigits(QByteArrayView data, const QString &pattern,
                                         qsizetype from)
{
    QByteArray bytes;
    int nibble = -1;
    const QString digits = QString(pattern).remove(QLatin1Char(' '));
    for (qsizetype i = 0; i < digits.size(); i += 2) {
        const int high = digitValue(digits[i]);
        // -1 marks a character that is no hex digit and fails the search, -2 a missing second
        // digit. "4A 5" becomes the byte 4A and the nibble 5, which match 4A followed by 50 to 5F.
        const int low = i + 1 < digits.size() ? digitValue(digits[i + 1]) : -2;
        if (high < 0 || low == -1)
            return {};
        if (low == -2)
            nibble = high;
        else
            bytes.append(char(high * 16 + low));
    }
    if (bytes.isEmpty() && nibble < 0)
        return {};
    const qsizetype count = bytes.size() + (nibble >= 0 ? 1 : 0);
    for (qsizetype at = from; at + count <= data.size(); ++at) {
        if (!bytes.isEmpty()) {
            at = data.indexOf(bytes, at);
            // The hit may lie so near the end that the byte for the odd digit falls outside the
            // data, so the bound is tested again before that byte is read.
            if (at < 0 || at + count > data.size())
                return {};
        }
        if (nibble < 0 || quint8(data[at + bytes.size()]) >> 4 == nibble)
            return match(at, count);
    }
    return {};
}

TextSearch::Result TextSearch::textColumn(QByteArrayView data, const QString &pattern,
                                          qsizetype from, QChar placeholder)
{
    if (pattern.isEmpty())
        return {};
    // Each byte stands for the character the text column shows for it, case folded.
    std::array<char16_t, 256> shown{};
    // Filled once per search, so the scan needs one table lookup for a byte instead of a
    // conversion.
    for (int b = 0; b < 256; ++b) {
        const char byte = char(b);
        shown[b] = HexText::characters(QByteArrayView(&byte, 1), placeholder)
                       .at(0)
                       .toCaseFolded()
                       .unicode();
    }
    const QString folded = pattern.toCaseFolded();
    const qsizetype n = folded.size();
    const char16_t head = folded.at(0).unicode();
    const auto *bytes = reinterpret_cast<const quint8 *>(data.data());
    for (qsizetype at = from; at + n <= data.size(); ++at) {
        if (shown[bytes[at]] != head)
            continue;
        qsizetype k = 1;
        while (k < n && shown[bytes[at + k]] == folded.at(k).unicode())
            ++k;
        if (k == n)
            return match(at, n);
    }
    return {};
}
