/*
 * Plays the receiving side of a transfer inside a ScriptedPeer. Bytes from the line gather in a
 * buffer, which is cut into EOTs, whole blocks and noise; each EOT or block yields an answer that
 * goes back as the peer's reaction, while answers due later go into the peer's schedule. The
 * expected block number, the count of data blocks and whether a file is open decide together how a
 * block is read, and the EOT of a batch file resets all three for the next header.
 */
#include "StandardReceiver.h"

#include "transfer/ModemBlock.h"

#include <algorithm>
#include <utility>

namespace {

const QByteArray C("C"), NAK("\x15"), ACK("\x06"), EOT("\x04");

} // namespace

StandardReceiver::StandardReceiver(bool batch)
    : m_batch(batch)
    , m_inFile(!batch)
    , m_expected(batch ? 0 : 1)
{
    peer.scheduled = {{0, C}};
    // The reaction holds this, so the object must stay where it was built for as long as the peer
    // is used.
    peer.react = [this](const QByteArray &got, qint64 now) { return take(got, now); };
}

QByteArray StandardReceiver::take(const QByteArray &got, qint64 now)
{
    if (m_nakAt >= 0 && now < m_nakAt && throwsAwayBeforeNak)
        return QByteArray();
    m_buffer += got;
    QByteArray answers;
    while (!m_buffer.isEmpty() && !batchEnded) {
        const char first = m_buffer.front();
        if (first == EOT.front()) {
            m_buffer.remove(0, 1);
            answers += onEot(now);
            continue;
        }
        if (first != ModemBlock::SOH && first != ModemBlock::STX) {
            m_buffer.remove(0, 1); // not a block: skipped
            continue;
        }
        const int length = 3 + (first == ModemBlock::SOH ? 128 : 1024) + 2;
        // The rest of the block is still on its way: what came stays in the buffer until the next
        // delivery completes it.
        if (m_buffer.size() < length)
            break;
        answers += onBlock(m_buffer.left(length));
        m_buffer.remove(0, length);
    }
    return answers;
}

QByteArray StandardReceiver::onBlock(const QByteArray &block)
{
    const int number = quint8(block.at(1));
    QByteArray field = block.mid(3, block.size() - 5);
    const bool whole = quint8(block.at(2)) == 255 - number &&
                       ModemBlock::makeSendChecksum(true, field) == block.right(2);
    if (!whole)
        return NAK;
    // The number before the expected one, modulo 256 (before 0 comes 255), marks a copy, sent
    // again after a lost ACK for example. It is acknowledged but not stored, or the data would
    // hold it twice.
    if (number == ((m_expected + 255) & 0xFF) && (m_inFile || m_dataBlocks > 0)) {
        ++copies;
        return ACK;
    }
    if (number != m_expected) {
        ++outOfStep;
        return NAK;
    }
    if (!m_inFile) {
        // A batch's header block: a name starts a file, none ends the batch.
        if (field.front() == '\0') {
            if (endBlockRequests-- > 0)
                return C;
            batchEnded = true;
            return silentAtEnd ? QByteArray() : ACK;
        }
        m_inFile = true;
        m_expected = 1;
        return ACK + C;
    }
    return onDataBlock(field);
}

QByteArray StandardReceiver::onDataBlock(const QByteArray &field)
{
    // Counted before the plan is looked up, as plans go by blocks from 1. A planned NAK takes the
    // count back and uses up its plan, so the same block sent again has the same count and is
    // kept.
    const int block = ++m_dataBlocks;
    const auto plan = plans.find(block);
    if (plan != plans.end() && *plan == Plan::Nak) {
        plans.erase(plan);
        --m_dataBlocks;
        return NAK;
    }
    data += field;
    m_expected = (m_expected + 1) & 0xFF;
    if (plan == plans.end())
        return ACK;
    const Plan which = *plan;
    plans.erase(plan);
    switch (which) {
    case Plan::Noise:
        return "xyz" + ACK;
    case Plan::Burst:
        return QByteArray("line noise, 24 bytes ...") + ACK;
    case Plan::LostAck:
        return QByteArray();
    case Plan::DoubledAck:
        return ACK + ACK;
    case Plan::CancelAfterAck:
        return ACK + QByteArray(10, ModemBlock::CAN) + QByteArray(10, '\b');
    case Plan::Nak:
        break;
    }
    return ACK;
}

QByteArray StandardReceiver::onEot(qint64 now)
{
    ++m_eots;
    if (refusesFirstEot && m_eots == 1)
        return NAK;
    if (eotNakAfterMs >= 0 && m_eots == 1) {
        m_nakAt = now + eotNakAfterMs;
        // Six NAKs in all, the first at m_nakAt and the last 50 seconds later.
        for (qint64 at = m_nakAt; at < m_nakAt + 60000; at += 10000)
            peer.scheduled.append({at, NAK});
        return QByteArray();
    }
    if (m_nakAt < 0)
        return takeEot();
    // The next EOT ends the asking; one read before the NAK is answered after it.
    peer.scheduled.erase(std::remove_if(peer.scheduled.begin(), peer.scheduled.end(),
                                        [&](const auto &at) { return at.first > m_nakAt; }),
                         peer.scheduled.end());
    const qint64 nakAt = std::exchange(m_nakAt, -1);
    if (now >= nakAt)
        return takeEot();
    // This EOT came before the NAK was due. With the NAK due at 4000 and the EOT read at 2000, the
    // NAK stays scheduled and the answer follows it at 4000, though the file counts as ended now.
    peer.scheduled.append({nakAt, takeEot()});
    return QByteArray();
}

QByteArray StandardReceiver::takeEot()
{
    tookEot = true;
    if (m_batch) {
        m_inFile = false;
        m_expected = 0;
        m_dataBlocks = 0;
        return ACK + C;
    }
    return silentAtEnd ? QByteArray() : ACK;
}
