/*
 * Remembers the newest received byte and its time, so that a send chosen shortly afterwards can be
 * handed the request already on the line.
 */
#include "transfer/ReceiverRequest.h"

#include "transfer/ModemBlock.h"

void ReceiverRequest::see(const QByteArray &block, double nowMs)
{
    if (block.isEmpty())
        return;
    m_last = block.back();
    m_atMs = nowMs;
}

QByteArray ReceiverRequest::take(double nowMs)
{
    // A time of -1 means nothing was seen; exactly 10000 ms still counts.
    const bool recent = m_atMs >= 0 && nowMs - m_atMs <= StandsMs;
    const bool request = m_last == ModemBlock::CRC || m_last == ModemBlock::NAK;
    const QByteArray word = recent && request ? QByteArray(1, m_last) : QByteArray();
    forget();
    return word;
}

void ReceiverRequest::forget()
{
    m_last = 0;
    m_atMs = -1;
}
