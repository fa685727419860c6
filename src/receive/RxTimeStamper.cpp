/*
 * Puts time stamps in front of received lines, rewriting each block in place. With a usable
 * termination string, bytes are held in RXDataRemainder until it arrives; otherwise the block is
 * split at line endings and passed on at once. addStamp carries from block to block whether the
 * next text begins a line, so blocks must come in the order received.
 */
#include "RxTimeStamper.h"

#include <QList>

namespace {
constexpr char LineEnding = '\n';
} // namespace

bool RxTimeStamper::terminationMode(const RxTimeStampSettings &settings)
{
    // An empty termination string can never arrive: lines would be held back for ever. Such a
    // setting waits for line endings instead.
    return settings.RXDataTimeStampWaitForTerminationString &&
           !settings.RXDataTimeStampTerminationString.isEmpty();
}

bool RxTimeStamper::waitsForEndOfLine(const RxTimeStampSettings &settings)
{
    // Tests the flag alone, so a setting with an empty termination string still counts as waiting,
    // then for line endings.
    return settings.RXDataTimeStampWaitForEOL || settings.RXDataTimeStampWaitForTerminationString;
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

void RxTimeStamper::DoRXDataTimeStamp(QByteArray &data, qsizetype bufferLength,
                                      const RxTimeStampSettings &settings)
{
    if (!settings.RXDataTimeStamp || data.isEmpty())
        return;
    // Taken once per call, so the lines of one block share the same time.
    const QByteArray stamp = stampText() + settings.RXDataTimeStampSeparator;
    if (terminationMode(settings)) {
        addStamp = true;
        stampTerminatedLines(data, stamp, settings);
        return;
    }
    RXDataRemainder.clear();
    // An empty buffer begins a new line, and without waiting every block does.
    if (bufferLength == 0 || !waitsForEndOfLine(settings))
        addStamp = true;
    stampLines(data, stamp, settings);
}

void RxTimeStamper::appendLine(QByteArray &result, QByteArrayView line, const QByteArray &stamp,
                               const RxTimeStampSettings &settings, bool terminated)
{
    if (addStamp)
        result += stamp;
    result += line;
    if (terminated && settings.RXDataTimeStampRetainTerminationString)
        result += settings.RXDataTimeStampTerminationString;
    result += LineEnding;
    addStamp = true;
}

void RxTimeStamper::stampTerminatedLines(QByteArray &data, const QByteArray &stamp,
                                         const RxTimeStampSettings &settings)
{
    const QByteArray &terminator = settings.RXDataTimeStampTerminationString;
    QByteArray &held = RXDataRemainder;
    // Resumes where a terminator split between blocks could begin: with CR LF and 4 held bytes, at
    // 3. Must be worked out before the new data is appended.
    qsizetype from = qMax<qsizetype>(0, held.size() - (terminator.size() - 1));
    held.append(data);
    QByteArray result;
    qsizetype lineStart = 0;
    for (qsizetype at; (at = held.indexOf(terminator, from)) >= 0;) {
        appendLine(result, QByteArrayView(held).sliced(lineStart, at - lineStart), stamp, settings);
        lineStart = from = at + terminator.size();
    }
    held.remove(0, lineStart);
    // Keep the end that may be the start of a termination string; the rest goes on as a line.
    const qsizetype flush = held.size() - (terminator.size() - 1);
    // Bounds what is held when no terminator comes. The piece passed on has no terminator, hence
    // the false, and must be copied out before held drops it.
    if (held.size() > maxHeldBytes && flush > 0) {
        appendLine(result, QByteArrayView(held).first(flush), stamp, settings, false);
        held.remove(0, flush);
    }
    addStamp = false;
    // Comes back empty when no line is complete yet; the bytes wait in held.
    data = result;
}

void RxTimeStamper::stampLines(QByteArray &data, const QByteArray &stamp,
                               const RxTimeStampSettings &settings)
{
    const QList<QByteArray> lines = normaliseLineEndings(data).split(LineEnding);
    QByteArray result;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        appendLine(result, lines[i], stamp, settings);
    const QByteArray &last = lines.constLast();
    // An empty last piece means the block ended at a line ending. Otherwise, as with b in "a LF
    // b", the piece goes out at once: when waiting, the next block continues it without a stamp;
    // if not, a line ending closes it.
    if (last.isEmpty()) {
        addStamp = true;
    } else {
        if (addStamp)
            result += stamp;
        result += last;
        if (waitsForEndOfLine(settings))
            addStamp = false;
        else
            result += LineEnding;
    }
    data = result;
}
