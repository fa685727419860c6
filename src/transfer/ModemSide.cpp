#include "transfer/ModemSide.h"

#include "transfer/ModemLink.h"
#include "transfer/ModemState.h"

#include <cstdint>

ModemSide::ModemSide(ModemState &state, ModemLink &link)
    : s(state)
    , m_link(link)
{}

int ModemSide::firstByte(const QByteArray &bytes)
{
    return bytes.isEmpty() ? -1 : int(std::uint8_t(bytes.front()));
}

void ModemSide::log(const QString &line)
{
    s.AddLog(line);
}

ModemCoroutine<qint64> ModemSide::userCanceled()
{
    if (!m_canSeen) {
        log(QStringLiteral("User canceled"));
        co_await m_link.Abort(5);
    }
    co_return ModemState::UserCanceled;
}

ModemCoroutine<qint64> ModemSide::giveUp(const QString &line)
{
    log(line);
    co_await m_link.Abort(5);
    co_return ModemState::Failed;
}
