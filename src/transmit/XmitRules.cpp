/*
 * Decides whether a chunk's echo came back, labels sent chunks and computes the sleep after one.
 */
#include "XmitRules.h"

#include "TxText.h"
#include "capture/CaptureWriter.h"

#include <cmath>

namespace XmitRules {

bool echoArrived(QByteArrayView unread, QByteArrayView chunk)
{
    if (unread.size() < chunk.size())
        return false;
    return TxText::equalsIgnoreAsciiCase(unread.last(chunk.size()), chunk);
}

QString captureLabel(qsizetype bytes)
{
    return CaptureWriter::directionLabel(QStringLiteral("Sent"), bytes);
}

qint64 drainSleepMs(double symbolTime, qsizetype bytes)
{
    // 100 bytes at 86.8 µs take 8680 µs, giving 8 ms.
    return qint64(std::trunc(symbolTime * double(bytes) / 1000.0));
}

} // namespace XmitRules
