/*
 * Lays out text in one forward pass per function, copying runs of bytes and rewriting only TABs,
 * line endings or spaces. Columns start at 0 with each call, so the text should begin at the start
 * of a line.
 */
#include "TabFormatting.h"

#include <algorithm>

namespace TabFormatting {

namespace {

bool isContinuationByte(char c)
{
    return (uchar(c) & 0xc0) == 0x80;
}

} // namespace

QByteArray FormatTABtext(const QByteArray &text, int width, bool utf8)
{
    QByteArray out;
    out.reserve(text.size() + text.size() / 8);
    qsizetype column = 0;
    const char *data = text.constData();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size;) {
        // Ordinary bytes go in one piece.
        qsizetype run = i;
        while (run < size && data[run] != '\t' && data[run] != '\r' && data[run] != '\n') {
            column += !utf8 || !isContinuationByte(data[run]);
            ++run;
        }
        out.append(data + i, run - i);
        if (run == size)
            break;
        if (data[run] == '\t') {
            if (width > 0) {
                // A TAB always advances: with width 8, column 3 gets 5 spaces and column 8 gets a
                // full 8.
                const qsizetype pad = width - column % width;
                out.append(pad, ' ');
                column += pad;
            }
        } else {
            // Skips the CR of a pair so that it yields one LF, not two.
            if (data[run] == '\r' && run + 1 < size && data[run + 1] == '\n')
                ++run;
            out.append('\n');
            column = 0;
        }
        i = run + 1;
    }
    return out;
}

QByteArray ReplaceSpaces(const QByteArray &text, int threshold)
{
    if (threshold < 1 || text.size() < threshold)
        return text;
    // A run shrinks to one TAB or keeps its length, so the input's size is always enough.
    QByteArray out(text.size(), Qt::Uninitialized);
    char *write = out.data();
    const char *data = text.constData();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size;) {
        if (data[i] != ' ') {
            *write++ = data[i++];
            continue;
        }
        qsizetype run = i;
        while (run < size && data[run] == ' ')
            ++run;
        // With threshold 3, two spaces stay as they are and five become a single TAB.
        if (run - i >= threshold) {
            *write++ = '\t';
        } else {
            std::fill(write, write + (run - i), ' ');
            write += run - i;
        }
        i = run;
    }
    out.truncate(write - out.constData());
    return out;
}

QByteArray Spaces(qsizetype n)
{
    return n > 0 ? QByteArray(n, ' ') : QByteArray();
}

} // namespace TabFormatting
