/*
 * Strips escape sequences from a byte array in up to two passes. The first, run when ConvertESCD
 * is set, rewrites cursor-back sequences as backspaces and may lengthen the text; the second
 * compacts the text within its own memory, dropping each sequence that keeps does not spare. Both
 * passes hop from one ESC to the next and move the bytes between sequences as whole runs.
 */
#include "EscapeFilter.h"

#include "EscapeScanner.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char Esc = '\x1b';

// The decimal number at the start of a cursor-back parameter ("1;5" gives 1, "" gives 0).
qint64 leadingNumber(const char *p, qsizetype length)
{
    qsizetype i = 0;
    while (i < length && p[i] == ' ')
        ++i;
    bool negative = false;
    if (i < length && (p[i] == '-' || p[i] == '+'))
        negative = p[i++] == '-';
    qint64 n = 0;
    // The cap keeps n * 10 within 64 bits however many digits arrive.
    for (; i < length && p[i] >= '0' && p[i] <= '9'; ++i)
        n = std::min<qint64>(n * 10 + (p[i] - '0'), qint64(1) << 40);
    return negative ? -n : n;
}

const char *findEsc(const char *from, const char *end)
{
    return static_cast<const char *>(std::memchr(from, Esc, size_t(end - from)));
}

} // namespace

QByteArray EscapeFilter::convertCursorBack(const QByteArray &text) const
{
    const char *data = text.constData();
    const qsizetype size = text.size();
    EscapeScanner<char> scanner(data, size);
    QByteArray out;
    qsizetype copied = 0;
    for (const char *p = findEsc(data, data + size); p; p = findEsc(p + 1, data + size)) {
        const qsizetype pos = p - data;
        if (pos + 1 >= size || data[pos + 1] != '[')
            continue;
        const qsizetype end = scanner.csiEnd(pos);
        if (end < 0 || data[end] != 'D')
            continue;
        // A null out means no sequence has matched yet; the reserve ends that state even if
        // nothing is appended, so a text made up of one removed sequence comes back empty rather
        // than unchanged.
        if (out.isNull())
            out.reserve(size);
        out.append(data + copied, pos - copied);
        const qint64 n = leadingNumber(data + pos + 2, end - pos - 2);
        // "ab", ESC "[2D", "c" becomes "ab", two backspaces, "c". A count of zero or less drops
        // the sequence and adds nothing.
        if (n > 0)
            out.append(qsizetype(std::min<qint64>(n, maxCursorBack)), '\b');
        copied = end + 1;
        p = data + end;
    }
    if (out.isNull())
        return text;
    out.append(data + copied, size - copied);
    return out;
}

bool EscapeFilter::keeps(const char *match, qsizetype length, bool csi, bool keepColour) const
{
    // With keepColour set the three Handle flags have no effect.
    if (keepColour)
        return csi && match[length - 1] == 'm';
    const auto is = [&](const char *kept) {
        // Four bytes are ESC and the three compared, so a longer spelling such as ESC "[02J" is
        // not kept.
        return length == 4 && std::memcmp(match + 1, kept, 3) == 0;
    };
    return (HandleEscHome && is("[;H")) || (HandleEscEnd && is("[;F")) ||
           (HandleEscClear && is("[2J"));
}

QByteArray EscapeFilter::DeleteANSIescapes(const QByteArray &input, bool keepColour) const
{
    QByteArray text = input;
    DeleteANSIescapesInPlace(text, keepColour);
    return text;
}

void EscapeFilter::DeleteANSIescapesInPlace(QByteArray &text, bool keepColour) const
{
    // This has to come before compact, which would remove the cursor-back sequences as ordinary
    // ones.
    if (ConvertESCD)
        text = convertCursorBack(text);
    // Leaving here also spares shared text the copy that the non-const data() below would make.
    if (!text.contains(Esc))
        return;
    text.truncate(compact(text.data(), text.size(), keepColour));
}

// Removes the sequences by moving the bytes between them down. The bytes written lie behind the
// scan, so every byte the scan reads is still the input's.
qsizetype EscapeFilter::compact(char *data, qsizetype size, bool keepColour) const
{
    const bool mayKeep = keepColour || HandleEscHome || HandleEscEnd || HandleEscClear;
    EscapeScanner<char> scanner(data, size);
    char *out = data;
    qsizetype copied = 0;
    for (const char *p = findEsc(data, data + size); p; p = findEsc(p + 1, data + size)) {
        const qsizetype pos = p - data;
        // A lone ESC as the last byte stays in the text.
        if (pos + 1 >= size)
            break;
        const char next = data[pos + 1];
        qsizetype end = -1;
        bool csi = false;
        if (next == '[') {
            end = scanner.csiEnd(pos);
            csi = end >= 0;
        }
        // With no letter after ESC "[", the "[" itself is in this range, so those two bytes go and
        // what follows stays.
        if (end < 0 && next >= 0x30 && next <= 0x7e)
            end = pos + 1;
        if (end < 0)
            continue;
        // A kept sequence leaves copied where it is, so it moves down later with the text around
        // it. For "a", ESC "[0m", "b" without keepColour, "a" stays, copied becomes 5, and the
        // final move puts "b" at 1 for a length of 2.
        if (!mayKeep || !keeps(p, end - pos + 1, csi, keepColour)) {
            std::memmove(out, data + copied, size_t(pos - copied));
            out += pos - copied;
            copied = end + 1;
        }
        p = data + end;
    }
    std::memmove(out, data + copied, size_t(size - copied));
    return out - data + (size - copied);
}
