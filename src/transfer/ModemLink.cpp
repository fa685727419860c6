#include "transfer/ModemLink.h"

#include "transfer/ModemBlock.h"
#include "transfer/ModemState.h"

#include <algorithm>
#include <utility>

namespace {

// How long a peer that owes us an answer is given before the cancel: a receiver answers a block
// within milliseconds.
constexpr qint64 CancelWatchMs = 300;
// How long the peer is watched after the cancel for signs that it missed it: rb takes a cancel
// that reaches it in its second's wait after an EOT for noise, and asks for the end again a
// second after it; a slow line adds its part.
constexpr qint64 RetellWatchMs = 1400;
// The cancel goes at most this often: once, and again each time the peer still shows the
// transfer.
constexpr int Tellings = 3;
// A receiver empties its input right after an answer (rx and rb do, in a second system call):
// what reaches it sooner is thrown away with it.
constexpr int AfterAnswerMs = 20;
// The cancel sequence as the tools send it: CAN bytes, then as many backspaces to wipe them from a
// terminal the line may drop back to. All at once: a peer reads them in one go and leaves,
// where CAN bytes that trickle in after it has left would reach whatever reads the line next
// (the next transfer takes a single CAN for a cancel). Eight, as one sender waiting between the
// files of a batch needs four.
constexpr int CancelBytes = 8;
// After a receive that did not end whole, what its sender still had on the way (the rest of a
// block, its cancel's backspaces) is thrown away until the line is quiet, until at most this long
// after the result (telling the sender included): a sender that obeys a cancel stops within its
// block, and a long block takes 1.1 s at 9600 baud. A device that goes on talking is shown again
// after it.
constexpr qint64 LeftoversMs = 2000;

} // namespace

ModemLink::ModemLink(ModemState &state)
    : m_state(state)
{}

void ModemLink::feed(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    m_input.append(bytes);
    m_heard = true;
    m_lastHeardAt = m_lastFedAt = m_now;
}

bool ModemLink::peerPresent() const
{
    return m_lastHeardAt >= 0 && m_now - m_lastHeardAt <= m_state.timeOutMs();
}

void ModemLink::setPeerPresent(bool present)
{
    m_lastHeardAt = present ? m_now : -1;
}

void ModemLink::start(ModemCoroutine<void> root, qint64 nowMs)
{
    m_root = std::move(root);
    m_now = nowMs;
    // A peer has the whole time-out from the start to say something before it counts as gone.
    if (m_lastHeardAt < 0)
        m_lastHeardAt = nowMs;
    m_wait = Wait::None;
    m_root.start();
    if (m_root.done())
        m_wait = Wait::Finished;
}

void ModemLink::stop()
{
    m_handle = {};
    m_root = ModemCoroutine<void>();
    m_wait = Wait::Finished;
}

qint64 ModemLink::wantedBytes() const
{
    switch (m_wait) {
    case Wait::Read:
        return qMax<qint64>(0, m_count - held());
    case Wait::Drain:
        return AllBytes;
    default:
        return 0;
    }
}

void ModemLink::written(bool ok)
{
    // Only bytes that went out ask the peer for something.
    if (ok)
        m_heard = false;
    m_writeOk = ok;
    m_writeDone = true;
}

qint64 ModemLink::wakeAt() const
{
    switch (m_wait) {
    case Wait::Read:
    case Wait::Sleep:
    case Wait::Drain:
        return m_deadline;
    default:
        return -1;
    }
}

bool ModemLink::ready() const
{
    const bool cut = (m_cancellable && m_state.Cancel) || (!m_keepsLine && m_state.LineWanted);
    switch (m_wait) {
    case Wait::Read:
        return held() >= m_count || m_now >= m_deadline || cut;
    case Wait::Sleep:
        return m_now >= m_deadline || cut;
    case Wait::Drain:
        return m_now >= m_deadline;
    case Wait::Write:
        return m_writeDone;
    case Wait::None:
    case Wait::Finished:
        break;
    }
    return false;
}

void ModemLink::resume()
{
    if (!ready() || !m_handle)
        return;
    const std::coroutine_handle<> handle = std::exchange(m_handle, {});
    m_wait = Wait::None;
    handle.resume();
    if (m_root.done())
        m_wait = Wait::Finished;
}

QByteArray ModemLink::take(qint64 count)
{
    const qint64 n = qMin<qint64>(count, held());
    QByteArray out = m_input.mid(m_taken, n);
    m_taken += n;
    // Taken bytes go in one move once they are most of it, not one move a byte.
    if (m_taken == m_input.size()) {
        m_input.clear();
        m_taken = 0;
    } else if (m_taken > 4096 && m_taken > m_input.size() / 2) {
        m_input.remove(0, m_taken);
        m_taken = 0;
    }
    return out;
}

void ModemLink::unread(const QByteArray &bytes)
{
    m_input = bytes + m_input.mid(m_taken);
    m_taken = 0;
}

ModemLink::ReadAwaiter ModemLink::getc(int count, int timeoutSeconds)
{
    return getcWithin(count, qint64(qMax(0, timeoutSeconds)) * 1000);
}

ModemLink::ReadAwaiter ModemLink::getcWithin(int count, qint64 timeoutMs)
{
    return ReadAwaiter{{this, Wait::Read, qMax(0, count), m_now + qMax<qint64>(0, timeoutMs)}};
}

ModemLink::ReadAwaiter ModemLink::drain()
{
    return ReadAwaiter{{this, Wait::Drain, AllBytes, m_now}};
}

ModemLink::WriteAwaiter ModemLink::putc(const QByteArray &data)
{
    m_state.postCount(QStringLiteral("TXbytes"), data.size());
    m_output = data;
    m_writeDone = false;
    return WriteAwaiter{{this, Wait::Write}};
}

ModemLink::SleepAwaiter ModemLink::sleep(int ms)
{
    return SleepAwaiter{{this, Wait::Sleep, 0, m_now + qMax(0, ms), false, true}};
}

ModemLink::SleepAwaiter ModemLink::pause(int ms)
{
    return SleepAwaiter{{this, Wait::Sleep, 0, m_now + qMax(0, ms), true}};
}

bool ModemLink::WaitBase::await_ready() const
{
    // A read whose bytes are there already goes on without a round through the driver.
    return kind == Wait::Read && link->held() >= count;
}

void ModemLink::WaitBase::await_suspend(std::coroutine_handle<> handle)
{
    link->m_handle = handle;
    link->m_wait = kind;
    link->m_count = count;
    link->m_deadline = deadline;
    link->m_cancellable = cancellable;
    link->m_keepsLine = keepsLine;
}

QByteArray ModemLink::ReadAwaiter::await_resume()
{
    const QByteArray bytes = link->take(count);
    link->m_state.postCount(QStringLiteral("RXbytes"), bytes.size());
    return bytes;
}

bool ModemLink::WriteAwaiter::await_resume()
{
    link->m_output.clear();
    return link->m_writeOk;
}

ModemCoroutine<qint64> ModemLink::dropLeftovers(qint64 endedAt)
{
    qint64 total = 0;
    for (;;) {
        const qint64 limitMs = endedAt + LeftoversMs - m_now;
        const QByteArray thrown = co_await readUntilQuiet(m_state.lineQuietMs, limitMs, false);
        total += thrown.size();
        // A burst ended by its size goes on, until the time is up.
        if (thrown.size() < BurstLimit || limitMs <= 0 || m_state.LineWanted)
            break;
    }
    co_return total;
}

ModemCoroutine<QByteArray> ModemLink::readUntilQuiet(qint64 quietMs, qint64 limitMs,
                                                     bool cancellable, const QByteArray &stopAt,
                                                     QByteArray start)
{
    QByteArray burst = std::move(start);
    const qint64 end = m_now + qMax<qint64>(0, limitMs);
    for (;;) {
        burst += co_await drain();
        const qint64 left = end - m_now;
        const bool cut = (cancellable && m_state.Cancel) || m_state.LineWanted;
        const bool stop = !stopAt.isEmpty() && burst.contains(stopAt);
        if (left <= 0 || cut || stop || burst.size() >= BurstLimit)
            break;
        ReadAwaiter next = getcWithin(1, qMin(quietMs, left));
        next.cancellable = cancellable;
        const QByteArray more = co_await next;
        if (more.isEmpty())
            break;
        burst += more;
    }
    co_return burst;
}

ModemCoroutine<QByteArray> ModemLink::hear(qint64 ms)
{
    // From its first word on, until the line is quiet: a peer that leaves on our cancel answers
    // it with its own, which may follow a request that crossed ours. A flood is heard a moment.
    QByteArray heard;
    qint64 end = -1;
    for (qint64 wait = ms;; wait = qMin<qint64>(m_state.lineQuietMs, end - m_now)) {
        ReadAwaiter next = getcWithin(1, wait);
        next.cancellable = false;
        next.keepsLine = true;
        const QByteArray more = co_await next;
        if (more.isEmpty())
            break;
        if (end < 0)
            end = m_now + CancelWatchMs;
        heard += more;
        heard += co_await drain();
        // A flood is not heard out: it would be held whole, however fast it comes.
        if (m_now >= end || heard.size() >= BurstLimit)
            break;
    }
    co_return heard;
}

bool ModemLink::showsTransfer(const QByteArray &heard) const
{
    if (heard.isEmpty())
        return false;
    if (m_state.mTask == ModemState::SendTask)
        return std::all_of(heard.begin(), heard.end(), [](char c) {
            return c == ModemBlock::ACK || c == ModemBlock::NAK || c == ModemBlock::CRC;
        });
    const char first = heard.front();
    return first == ModemBlock::SOH || first == ModemBlock::STX || first == ModemBlock::EOT;
}

ModemCoroutine<QByteArray> ModemLink::getcSteady(int count, qint64 gapMs, qint64 limitMs)
{
    QByteArray got;
    const qint64 end = m_now + qMax<qint64>(0, limitMs);
    while (got.size() < count && end > m_now && !m_state.Cancel) {
        const QByteArray more =
            co_await getcWithin(int(count - got.size()), qMin(gapMs, end - m_now));
        if (more.isEmpty())
            break;
        got += more;
    }
    co_return got;
}

ModemCoroutine<void> ModemLink::Abort(qint64 afterBlockMs)
{
    m_state.AddLog(QStringLiteral("Aborting. Sending %1 x CAN").arg(CancelBytes));
    // A peer silent for a whole time-out, since its last word or since the start, has left (a
    // live one asks again or sends again within it): a CAN would only reach whatever reads the
    // line next.
    if (!peerPresent()) {
        m_state.tellPeer = false;
        m_state.AddLog(QStringLiteral("No CAN sent: the peer has been silent for the whole "
                                      "time-out."));
        co_return;
    }
    // The answer owed to our last bytes comes first.
    if (!m_heard)
        co_await hear(CancelWatchMs);
    qint64 watchMs =
        !m_heard && m_state.mTask == ModemState::SendTask ? afterBlockMs : RetellWatchMs;
    // Again to a peer that still shows the transfer: it missed the last one.
    const QByteArray cancel =
        QByteArray(CancelBytes, ModemBlock::CAN) + QByteArray(CancelBytes, '\b');
    for (int telling = 1;; ++telling, watchMs = RetellWatchMs) {
        co_await sleep(AfterAnswerMs);
        const bool told = co_await putc(cancel);
        if (told)
            m_state.tellPeer = false;
        if (telling == Tellings)
            co_return;
        const QByteArray heard = co_await hear(watchMs);
        if (!showsTransfer(heard))
            co_return;
        m_state.AddLog(QStringLiteral("The peer still showed the transfer (%1, %2 bytes): the "
                                      "CAN bytes go again.")
                           .arg(ModemState::LookupCode(quint8(heard.front())))
                           .arg(heard.size()));
    }
}
