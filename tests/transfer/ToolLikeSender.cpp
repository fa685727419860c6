/*
 * Plays the sending side: all blocks are built beforehand, and each answer read moves the place in
 * them on or repeats it, which at once produces the next bytes to send. Nothing is sent again by
 * time, so a lost answer leaves it waiting.
 */
#include "ToolLikeSender.h"

#include "transfer/ModemBlock.h"

ToolLikeSender::ToolLikeSender(const QByteArray &data, qint64 startsAtMs)
    : m_startsAt(startsAtMs)
{
    for (qsizetype at = 0, number = 1; at < data.size(); at += 1024, ++number)
        m_blocks.append(crcBlock(int(number), data.mid(at, 1024)));
    peer.react = [this](const QByteArray &got, qint64 now) { return take(got, now); };
}

QByteArray ToolLikeSender::current()
{
    ++sent;
    return m_current <= m_blocks.size() ? m_blocks.at(m_current - 1)
                                        : QByteArray(1, ModemBlock::EOT);
}

QByteArray ToolLikeSender::take(const QByteArray &got, qint64 now)
{
    QByteArray out;
    if (now < m_startsAt)
        return out;
    for (const char c : got) {
        if (delivered || cancelled)
            break;
        cancelled = m_can && c == ModemBlock::CAN;
        m_can = c == ModemBlock::CAN;
        if (m_current == 0 && c == ModemBlock::CRC) {
            m_current = 1;
            out += current();
        } else if (m_current > 0 && (c == ModemBlock::ACK || c == ModemBlock::NAK)) {
            ++answers;
            m_current += c == ModemBlock::ACK ? 1 : 0;
            // With three blocks, places 1 to 3 are the blocks and 4 is the EOT; the ACK that moves
            // it to 5 delivers the file.
            delivered = m_current > m_blocks.size() + 1;
            if (!delivered)
                out += current();
        }
    }
    return out;
}
