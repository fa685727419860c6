/*
 * Converts between tabs and spaces in UTF-8 text. FormatTABtext() counts columns from 0 at the
 * start of the text, so a call should begin at a line start.
 */
#include "TabFormatting.h"

namespace TabFormatting {

namespace {

bool isContinuationByte(char c)
{
    // UTF-8 bytes after the first of a character have the top bits 10; skipping them counts a
    // two-byte character as one column.
    return (uchar(c) & 0xc0) == 0x80;
}

} // namespace

QByteArray FormatTABtext(const QByteArray &text, int width)
{
    QByteArray out;
    out.reserve(text.size());
    qsizetype column = 0;
    const char *data = text.constData();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < size && data[i + 1] == '\n')
                ++i;
            out.append('\n');
            column = 0;
        } else if (c == '\t') {
            // Pads to the next tab stop: with width 8, a tab at column 2 becomes 6 spaces, one at
            // column 8 a full 8. A width of 0 or less drops the tab.
            if (width > 0) {
                const qsizetype pad = width - column % width;
                out.append(pad, ' ');
                column += pad;
            }
        } else {
            out.append(c);
            if (!isContinuationByte(c))
                ++column;
        }
    }
    return out;
}

QByteArray ReplaceSpaces(const QByteArray &text, int threshold)
{
    if (threshold < 1 || text.size() < threshold)
        return text;
    QByteArray out;
    out.reserve(text.size());
    const char *data = text.constData();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size;) {
        if (data[i] != ' ') {
            out.append(data[i++]);
            continue;
        }
        qsizetype run = i;
        while (run < size && data[run] == ' ')
            ++run;
        // A long enough run becomes a single tab whatever its length; with threshold 3, four
        // spaces give one tab and two stay.
        if (run - i >= threshold)
            out.append('\t');
        else
            out.append(data + i, run - i);
        i = run;
    }
    return out;
}

QByteArray Spaces(qsizetype n)
{
    return n > 0 ? QByteArray(n, ' ') : QByteArray();
}

} // namespace TabFormatting
