#include "transfer/ModemSide.h"

#include "transfer/ModemBlock.h"
#include "transfer/ModemLink.h"
#include "transfer/ModemState.h"

#include <cstdint>
#include <utility>

ModemSide::ModemSide(ModemState &state, ModemLink &link)
    : s(state)
    , m_link(link)
{}

int ModemSide::firstByte(const QByteArray &bytes)
{
    return bytes.isEmpty() ? -1 : int(std::uint8_t(bytes.front()));
}

ModemCoroutine<QByteArray> ModemSide::burstAfter(int first)
{
    QByteArray burst(1, char(first));
    burst += co_await m_link.readUntilQuiet(s.lineQuietMs, qint64(s.mTimeOut) * 1000);
    co_return burst;
}

QString ModemSide::burstText(const QByteArray &burst)
{
    const QString first = ModemState::LookupCode(firstByte(burst));
    return burst.size() > 1 ? first + QStringLiteral(" and %1 bytes more").arg(burst.size() - 1)
                            : first;
}

void ModemSide::log(const QString &line)
{
    s.AddLog(line);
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
