#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Small rules of writing one chunk to the connection.
namespace XmitRules {

// The remote echo has arrived when the unread received bytes end with the chunk (ASCII letters
// compared without case, since devices often echo in another case).
bool echoArrived(QByteArrayView unread, QByteArrayView chunk);
// Capture label of a sent chunk: "Sent 1 Byte:", "Sent 12 Bytes:".
QString captureLabel(qsizetype bytes);
// Without waiting for the driver, the thread sleeps for the chunk's transmit time, whole ms.
qint64 drainSleepMs(double symbolTime, qsizetype bytes);

} // namespace XmitRules
