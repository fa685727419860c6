#include "transfer/ModemSide.h"

#include "transfer/ModemBlock.h"

#include <cstdint>
#include <utility>

ModemCoroutine<QByteArray> ModemSide::burstAfter(int first)
{
    QByteArray burst(1, char(first));
    burst += co_await restOfBurst();
    co_return burst;
}

QString ModemSide::burstText(const QByteArray &burst)
{
    const QString first = ModemState::LookupCode(firstByte(burst));
    return burst.size() > 1 ? first + QStringLiteral(" and %1 bytes more").arg(burst.size() - 1)
                            : first;
}

qint64 ModemSide::userCanceled()
{
    if (!m_canSeen)
        log(QStringLiteral("User canceled"));
    s.tellPeer = !m_canSeen;
    return ModemState::UserCanceled;
}

qint64 ModemSide::giveUp(const QString &line)
{
    log(line);
    s.tellPeer = true;
    return ModemState::Failed;
}

bool ModemSide::cancelledBy(const QByteArray &bytes)
{
    for (const char byte : bytes) {
        if (cancelledBy(int(std::uint8_t(byte))))
            return true;
    }
    return false;
}

bool ModemSide::cancelledBy(int byte)
{
    if (byte < 0)
        return false; // silence between them still leaves two in a row
    if (byte != ModemBlock::CAN) {
        m_canSeen = false;
        return false;
    }
    return std::exchange(m_canSeen, true);
}
