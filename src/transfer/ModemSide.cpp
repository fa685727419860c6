#include "transfer/ModemSide.h"

#include "transfer/ModemBlock.h"

#include <cstdint>
#include <utility>

ModemCoroutine<QByteArray> ModemSide::burstAfter(int first)
{
    // Two CAN end the burst where they stand: the peer's cancel is final at once, whatever the
    // line brings after it (a device that goes on printing).
    const QByteArray cancel(2, char(ModemBlock::CAN));
    const QByteArray start(1, char(first));
    co_return co_await m_link.readUntilQuiet(s.lineQuietMs, s.timeOutMs(), true, cancel, start);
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

qint64 ModemSide::giveUpForSilence(const QString &line)
{
    if (m_link.heardAtAll())
        return giveUp(line);
    log(QStringLiteral("No CAN will be sent: nothing was heard from the peer."));
    log(line);
    s.tellPeer = false;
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
