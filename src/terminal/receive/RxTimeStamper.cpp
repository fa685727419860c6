/*
 * Stamps received data line by line, rewriting each block in place. addStamp remembers between
 * blocks whether the next text begins a line, and RXDataRemainder holds the unterminated rest in
 * termination mode. The settings choose between lines ended by a termination string, lines ended
 * by line endings, and every block starting a new line.
 */
#include "RxTimeStamper.h"

#include <QList>

namespace {
constexpr char LineEnding = '\n';
} // namespace

bool RxTimeStamper::terminationMode() const
{
    // An empty termination string can never arrive: lines would be held back for ever. Such a
    // setting waits for line endings instead.
    return RXDataTimeStampWaitForTerminationString && !RXDataTimeStampTerminationString.isEmpty();
}

// Tests the bare flag, so that termination mode with an empty string counts as waiting for line
// endings.
bool RxTimeStamper::waitsForEndOfLine() const
{
    return RXDataTimeStampWaitForEOL || RXDataTimeStampWaitForTerminationString;
}

QByteArray RxTimeStamper::stampText() const
{
    return timeStamp ? timeStamp().toUtf8() : QByteArray();
}

QByteArray RxTimeStamper::normaliseLineEndings(const QByteArray &data)
{
    if (!data.contains('\r'))
        return data;
    QByteArray out;
    out.reserve(data.size());
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (data[i] == '\r') {
            if (i + 1 < data.size() && data[i + 1] == '\n')
                ++i;
            out.append(LineEnding);
        } else {
            out.append(data[i]);
        }
    }
    return out;
}

void RxTimeStamper::DoRXDataTimeStamp(QByteArray &data, qsizetype bufferLength)
{
    if (!RXDataTimeStamp || data.isEmpty())
        return;
    const bool termination = terminationMode();
    if (termination) {
        data.prepend(RXDataRemainder);
        // The held rest was never put out, so the joined data always begins a line.
        addStamp = true;
    }
    RXDataRemainder.clear();
    if (!termination && bufferLength == 0)
        addStamp = true;
    // Without waiting, each block starts a line of its own.
    if (!waitsForEndOfLine())
        addStamp = true;
    const QByteArray stamp = stampText() + RXDataTimeStampSeparator;
    QList<QByteArray> lines;
    if (termination) {
        qsizetype from = 0;
        // terminationMode() guarantees a non-empty string, so from advances on every pass.
        for (qsizetype at; (at = data.indexOf(RXDataTimeStampTerminationString, from)) >= 0;
             from = at + RXDataTimeStampTerminationString.size())
            lines.append(data.mid(from, at - from));
        lines.append(data.mid(from));
    } else {
        lines = normaliseLineEndings(data).split(LineEnding);
    }
    QByteArray result;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (addStamp)
            result += stamp;
        result += lines[i];
        if (RXDataTimeStampRetainTerminationString)
            result += RXDataTimeStampTerminationString;
        result += LineEnding;
        addStamp = true;
    }
    const QByteArray &last = lines.constLast();
    // With ";" as the string, "a;b" puts out a stamped "a" and holds "b"; a following "c;" then
    // yields "bc".
    if (termination) {
        RXDataRemainder = last;
        addStamp = false;
    } else if (last.isEmpty()) {
        addStamp = true;
    } else {
        if (addStamp)
            result += stamp;
        result += last;
        // When waiting, the line stays open: "ab\ncd" and then "ef\n" give two stamps, and "ef"
        // continues "cd" without one. Otherwise the line is closed here, since the next block gets
        // its own stamp.
        if (waitsForEndOfLine())
            addStamp = false;
        else
            result += LineEnding;
    }
    data = result;
}
