#include "transfer/ReceiverRequest.h"

#include "transfer/ModemBlock.h"

namespace {

// Enough for a cancel of ten CAN bytes and the ten backspaces after it.
constexpr qsizetype TailBytes = 32;

QByteArray standingWord(QByteArray tail)
{
    if (tail.isEmpty())
        return {};
    const char last = tail.back();
    if (last == ModemBlock::CRC || last == ModemBlock::NAK)
        return QByteArray(1, last);
    while (tail.endsWith('\b'))
        tail.chop(1);
    const QByteArray cancel(2, ModemBlock::CAN);
    return tail.endsWith(cancel) ? cancel : QByteArray();
}

} // namespace

void ReceiverRequest::see(const QByteArray &block, double nowMs)
{
    if (block.isEmpty())
        return;
    m_tail = (m_tail + block.right(TailBytes)).right(TailBytes);
    m_atMs = nowMs;
}

QByteArray ReceiverRequest::take(double nowMs)
{
    const bool recent = m_atMs >= 0 && nowMs - m_atMs <= StandsMs;
    const QByteArray word = recent ? standingWord(m_tail) : QByteArray();
    forget();
    return word;
}

void ReceiverRequest::forget()
{
    m_tail.clear();
    m_atMs = -1;
}
