/*
 * Runs two line ends against each other on a clock that jumps from one event to the next. In each
 * round the bytes of both directions move through their queues, then both ends step; only when
 * nothing happened does the time go on, to the earliest moment an end, a held chunk or an extra
 * wake asks for. The ends are either the real protocol, driven through its link, or a scripted
 * peer whose reactions and scheduled bytes are collected at the next move.
 */
#include "VirtualLine.h"

#include "transfer/ModemBlock.h"

ModemEnd::ModemEnd(int mode, int retries, int timeoutSeconds)
{
    state.mMode = mode;
    state.mRetry = retries;
    state.mTimeOut = timeoutSeconds;
    state.post = [this](const QVariantMap &data) { posts.append(data); };
    // A fixed date and time, so that nothing in a run depends on the real clock.
    state.wallClock = [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC); };
}

void ModemEnd::send(const QStringList &files)
{
    state.mTask = ModemState::SendTask;
    state.mFiles = files;
}

void ModemEnd::receive(const QString &target)
{
    state.mTask = ModemState::ReceiveTask;
    state.mFiles = QStringList{target};
    state.crc_mode = state.mMode != ModemState::XMODEM;
}

void ModemEnd::startAt(qint64 now)
{
    link.start(run.Run(), now);
}

QByteArray ModemEnd::takeOutput(qint64 now)
{
    // Output exists only while the link waits for a write. The write is stamped and reported as
    // done at once; any delay on the way is the line's matter.
    if (link.waiting() != ModemLink::Wait::Write)
        return QByteArray();
    const QByteArray out = link.output();
    writes.append({now, out});
    link.written(true);
    return out;
}

void ModemEnd::deliver(const QByteArray &bytes, qint64)
{
    link.feed(bytes);
}

bool ModemEnd::step(qint64 now)
{
    link.setNow(now);
    if (!link.ready())
        return false;
    link.resume();
    return true;
}

qint64 ModemEnd::wakeAt() const
{
    return link.wakeAt();
}

QByteArray ModemEnd::writtenBytes() const
{
    QByteArray all;
    for (const auto &write : writes)
        all += write.second;
    return all;
}

QStringList ModemEnd::logFrom(const QString &prefix) const
{
    for (int i = 0; i < state.Log.size(); ++i) {
        if (state.Log.at(i).startsWith(prefix))
            return state.Log.mid(i);
    }
    return {};
}

QVariantMap ModemEnd::result() const
{
    // Searched from the newest post back; without a post that has "Mode" the map is empty, and
    // lastMsg() with it.
    for (auto it = posts.crbegin(); it != posts.crend(); ++it) {
        if (it->contains("Mode"))
            return *it;
    }
    return {};
}

qint64 ModemEnd::postedCount(const QString &key) const
{
    qint64 sum = 0;
    for (const QVariantMap &post : posts)
        sum += post.value(key).toLongLong();
    return sum;
}

QByteArray ScriptedPeer::takeOutput(qint64 now)
{
    QByteArray out = std::exchange(m_pending, {});
    while (!scheduled.isEmpty() && scheduled.constFirst().first <= now)
        out += scheduled.takeFirst().second;
    return out;
}

void ScriptedPeer::deliver(const QByteArray &bytes, qint64 now)
{
    received += bytes;
    if (react)
        m_pending += react(bytes, now);
}

qint64 ScriptedPeer::wakeAt() const
{
    // A reaction is due at once, and 0 is never later than the present.
    if (!m_pending.isEmpty())
        return 0;
    return scheduled.isEmpty() ? -1 : scheduled.constFirst().first;
}

VirtualLine::VirtualLine(LineEnd &a, LineEnd &b)
    : m_a(a)
    , m_b(b)
{}

bool VirtualLine::carry(LineEnd &from, LineEnd &to, const Filter &filter, const Hold &hold,
                        QList<Held> &queue, qint64 now)
{
    bool moved = false;
    const QByteArray out = from.takeOutput(now);
    if (!out.isEmpty()) {
        // A chunk is never due before the one ahead of it: if one written at 100 is held for 500
        // ms, another written at 200 with no hold also waits until 600. This keeps the bytes in
        // order.
        const qint64 after = queue.isEmpty() ? now : queue.constLast().at;
        queue.append({qMax(after, now + (hold ? hold(out, now) : 0)), out});
        moved = true;
    }
    while (!queue.isEmpty() && queue.constFirst().at <= now) {
        const QByteArray bytes = queue.takeFirst().bytes;
        to.deliver(filter ? filter(bytes, now) : bytes, now);
        moved = true;
    }
    return moved;
}

bool VirtualLine::moveBytes(qint64 now)
{
    // Both directions are carried before the results are joined; joined in one expression, a move
    // from a to b would skip the other direction.
    const bool movedAToB = carry(m_a, m_b, aToB, holdAToB, m_aToB, now);
    const bool movedBToA = carry(m_b, m_a, bToA, holdBToA, m_bToA, now);
    return movedAToB || movedBToA;
}

qint64 VirtualLine::run(qint64 limitMs)
{
    qint64 now = 0;
    m_a.startAt(now);
    m_b.startAt(now);
    while (now <= limitMs &&
           !(m_a.finished() && m_b.finished() && m_aToB.isEmpty() && m_bToA.isEmpty())) {
        if (onTime)
            onTime(now);
        bool progressed = moveBytes(now);
        // The step stands first in the expression, so it runs even when bytes have already moved.
        progressed = m_a.step(now) || progressed;
        progressed = m_b.step(now) || progressed;
        if (progressed)
            continue;
        qint64 next = -1;
        QList<qint64> wakes{m_a.wakeAt(), m_b.wakeAt()};
        for (const QList<Held> *queue : {&m_aToB, &m_bToA}) {
            if (!queue->isEmpty())
                wakes.append(queue->constFirst().at);
        }
        for (const qint64 extra : std::as_const(extraWakes)) {
            if (extra > now)
                wakes.append(extra);
        }
        for (const qint64 wake : std::as_const(wakes)) {
            if (wake >= 0 && (next < 0 || wake < next))
                next = wake;
        }
        if (next < 0)
            break;
        // A wake that is already due but brought no progress moves the clock by 1 ms, so the loop
        // cannot stand still: at 500 a wake of 0 leads to 501, one of 700 to 700.
        now = qMax(now + (next <= now ? 1 : 0), next);
    }
    return now;
}

QByteArray crcBlock(int number, QByteArray data)
{
    const int size = data.size() <= 128 ? 128 : 1024;
    // The padding goes by the full number, the header by its low eight bits: block 256 is sent as
    // 0 but is still padded with SUB. The checksum covers the padding, so it comes last.
    ModemBlock::pad(data, size, number == 0 ? '\0' : char(ModemBlock::SUB));
    return ModemBlock::makeSendHeader(size, std::uint8_t(number)) + data +
           ModemBlock::makeSendChecksum(true, data);
}
