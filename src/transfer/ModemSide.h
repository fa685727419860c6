#pragma once

#include "transfer/ModemCoroutine.h"

#include <QByteArray>
#include <QString>

class ModemLink;
struct ModemState;

// What the sending and the receiving side share: the state and the line, the CAN seen in the
// call, and the two ways a call ends by cancel or the error limit.
class ModemSide
{
protected:
    ModemSide(ModemState &state, ModemLink &link);

    // The first byte read, or -1 when nothing came: a code no control byte has.
    static int firstByte(const QByteArray &bytes);
    void log(const QString &line);
    // A stray byte and what follows it until the line is quiet: one burst of noise, or of answers
    // owed to earlier bytes.
    ModemCoroutine<QByteArray> burstAfter(int first);
    // A burst's first byte by name, and how many more came with it.
    static QString burstText(const QByteArray &burst);
    // The user's cancel: the peer is told with CAN bytes unless it cancelled first.
    ModemCoroutine<qint64> userCanceled();
    // Past the error limit: CAN bytes, the line, -1.
    ModemCoroutine<qint64> giveUp(const QString &line);
    // Follows the bytes the peer said: true at the second of two CAN bytes in a row, its cancel.
    // A lone CAN, as line noise may bring, cancels nothing.
    bool cancelledBy(const QByteArray &bytes);
    bool cancelledBy(int byte);

    ModemState &s;
    ModemLink &m_link;
    // The last byte the peer said was a CAN.
    bool m_canSeen = false;
};
