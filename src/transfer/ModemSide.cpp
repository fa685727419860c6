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

ModemCoroutine<qint64> ModemSide::userCanceled()
{
    if (!m_canSeen) {
        log(QStringLiteral("User canceled"));
        co_await m_link.Abort();
    }
    co_return ModemState::UserCanceled;
}

ModemCoroutine<qint64> ModemSide::giveUp(const QString &line)
{
    co_await m_link.Abort();
    // Last, so that the report of the failure says why.
    log(line);
    co_return ModemState::Failed;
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
