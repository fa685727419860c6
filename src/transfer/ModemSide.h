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
    // The user's cancel: the peer is told with CAN bytes unless it cancelled first.
    ModemCoroutine<qint64> userCanceled();
    // Past the error limit: the line, CAN bytes, -1.
    ModemCoroutine<qint64> giveUp(const QString &line);

    ModemState &s;
    ModemLink &m_link;
    bool m_canSeen = false;
};
