#include "transfer/multiModem.h"

#include "connection/DataConnection.h"

#include <QElapsedTimer>

#include <algorithm>

#include <time.h>

namespace {

// Longest wait between two looks at the Cancel flag while the line is silent.
constexpr int CancelLookMs = 50;
// The event loop gets a turn at least this often while bytes keep coming.
constexpr int YieldEveryMs = 20;
// How long a write that follows the peer's answer leaves the processor to the peer.
constexpr long HandOverNs = 10'000;
// How long the transfer waits for a serial peer's answer on the spot, holding the window's
// thread, before it waits through the event loop: a peer behind a pty answers a block within a
// fraction of a millisecond, and a round of the event loop for each block costs more than the
// block's own round trip.
constexpr int QuickAnswerMs = 5;
// A peer that missed that wait many times in a row is waited for through the event loop for a
// while: one on this very thread (a second window's transfer) can never answer while we hold it,
// nor does a slow line answer that quickly, whereas a busy machine delays a quick peer only now
// and then. That many misses skip this many quick waits, each further miss twice as many, up to
// the longest; a quick answer ends the skipping.
constexpr int MissesBeforeSkipping = 8;
constexpr int FirstQuickSkip = 16;
constexpr int LongestQuickSkip = 1024;

} // namespace

multiModem::multiModem(DataConnection *port, int mode, int retries, int timeout, QObject *parent)
    : CooperativeThread(parent)
    , m_port(port)
    , m_link(*this)
    , m_run(*this, m_link)
{
    mMode = mode;
    mRetry = retries;
    mTimeOut = timeout;
    post = [this](const QVariantMap &data) { addUserInterfaceUpdate(data); };
}

multiModem::~multiModem()
{
    // The run refers to the members below: unwind it while they exist.
    kill();
}

bool multiModem::Send(const QStringList &files)
{
    if (m_started)
        return false;
    m_started = true;
    mTask = SendTask;
    mFiles = files;
    return start();
}

bool multiModem::Receive(const QString &target)
{
    if (m_started)
        return false;
    m_started = true;
    mTask = ReceiveTask;
    mFiles = QStringList{target};
    crc_mode = mMode != XMODEM;
    return start();
}

bool multiModem::portUsable() const
{
    if (!m_port)
        return false;
    switch (m_port->ConnectionType()) {
    case DataConnection::Serial:
        return m_port->isOpen();
    case DataConnection::TCP:
        return m_port->TCPisConnected();
    case DataConnection::Null:
        break;
    }
    return true;
}

void multiModem::takeEarlyInput(const QByteArray &bytes)
{
    if (!m_started)
        m_link.feed(bytes);
}

void multiModem::endWithLostConnection()
{
    m_link.stop();
    if (mTask == SendTask && batchSent >= 0) {
        // A peer that ends the connection after the batch (a serial server whose receiver has
        // left) had every file acknowledged; only the block that ends the batch went unanswered.
        Status = batchSent;
        AddLog(QStringLiteral("The connection closed after every file was acknowledged."));
    } else {
        Status = Failed;
        AddLog(QStringLiteral("The connection is not open."));
    }
    postSnapshot();
}

// A receiver that has just answered may still be on its way to empty its input: rb writes its
// answer and then throws away what it holds, in two system calls. Woken by that answer, we could
// run in between (on its processor, before it, or while it waits for another task there), and a
// block written then is thrown away whole: rb waits out its time-out of seconds and asks again.
// A yield does not hand the processor over (the scheduler may pick us again at once); sleeping
// does: a few microseconds, about the system's timer slack, a fraction of a block's round trip.
void multiModem::handOverToPeer()
{
    timespec pause{0, HandOverNs};
    ::nanosleep(&pause, nullptr);
}

QCoro::Task<> multiModem::writeOutput()
{
    if (!portUsable()) {
        m_link.written(false);
        co_return;
    }
    const QByteArray data = m_link.output();
    if (m_link.outputFollowsAnswer())
        handOverToPeer();
    m_port->Write(data);
    if (m_port->ConnectionType() == DataConnection::Serial) {
        // The output leaves at the line's pace; other threads and the windows go on meanwhile.
        const qint64 lineMs = data.size() * 11 * 1000 / qMax(1, m_port->baudRate());
        co_await waitUntil([this] { return !m_port || m_port->TXBytesLeftToSend() == 0; },
                           int(qMin<qint64>(2 * lineMs + 1000, 600000)));
    }
    m_link.written(portUsable());
}

void multiModem::takeInput()
{
    if (!m_port)
        return;
    // Throwing away what the line holds means all of it, also what no notice has brought in yet.
    if (m_link.waiting() == ModemLink::Wait::Drain)
        m_port->Poll();
    const qint64 wanted = qMin(m_link.wantedBytes(), m_port->RXBytesAvailable());
    if (wanted > 0)
        m_link.feed(m_port->Read(wanted));
}

QCoro::Task<> multiModem::waitForLine(qint64 now)
{
    const qint64 wake = m_link.wakeAt();
    const qint64 left = wake < 0 ? CancelLookMs : wake - now;
    const int ms = int(std::clamp<qint64>(left, 0, CancelLookMs));
    // The protocol goes on as the bytes arrive, inside the line's notice, not a pass later.
    if (m_link.wantedBytes() > 0)
        co_await waitForInDispatch(m_port.data(), &DataConnection::DataReceived, ms);
    else
        co_await sleep(ms);
}

bool multiModem::waitForQuickAnswer(qint64 now, qint64 sinceYieldMs)
{
    if (!m_port || m_port->ConnectionType() != DataConnection::Serial || Cancel ||
        m_link.wantedBytes() <= 0)
        return false;
    qint64 ms = qMin<qint64>(QuickAnswerMs, YieldEveryMs - sinceYieldMs);
    if (const qint64 wake = m_link.wakeAt(); wake >= 0)
        ms = qMin(ms, wake - now);
    if (ms <= 0)
        return false;
    if (m_quickWaitsToSkip > 0) {
        --m_quickWaitsToSkip;
        return false;
    }
    if (m_port->waitForReadyRead(int(ms))) {
        m_quickMisses = 0;
        m_quickSkip = 0;
        return true;
    }
    if (++m_quickMisses >= MissesBeforeSkipping) {
        m_quickSkip = qBound(FirstQuickSkip, 2 * m_quickSkip, LongestQuickSkip);
        m_quickWaitsToSkip = m_quickSkip;
    }
    return false;
}

bool multiModem::readTimedOut() const
{
    return m_link.waiting() == ModemLink::Wait::Read && m_link.wantedBytes() > 0 &&
           m_link.now() >= m_link.wakeAt() && !Cancel;
}

bool multiModem::lineLost() const
{
    // A closed line still hands over what it had received; after that nothing more comes. Writes
    // to it fail, which the protocol hears of (a cancel's CAN bytes go on to their end).
    if (!m_port)
        return true;
    return !portUsable() && m_link.wantedBytes() > 0 && m_port->RXBytesAvailable() == 0;
}

QCoro::Task<> multiModem::run()
{
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer sinceYield;
    sinceYield.start();
    m_link.start(m_run.Run(), 0);
    bool lineLookedAt = false;
    while (!m_link.finished()) {
        if (lineLost()) {
            endWithLostConnection();
            co_return;
        }
        if (m_link.waiting() == ModemLink::Wait::Write)
            co_await writeOutput();
        takeInput();
        m_link.setNow(clock.elapsed());
        if (readTimedOut() && !lineLookedAt && m_port) {
            // The timer can come before the notice of bytes that are already on the line (a
            // process that got the processor late): read the line and let the event loop deliver
            // what it holds before the wait counts as silent.
            lineLookedAt = true;
            m_port->Poll();
            co_await yield();
            continue;
        }
        if (m_link.ready()) {
            lineLookedAt = false;
            m_link.resume();
            if (sinceYield.elapsed() >= YieldEveryMs) {
                co_await yield();
                sinceYield.restart();
            }
            continue;
        }
        if (lineLost())
            continue;
        if (waitForQuickAnswer(clock.elapsed(), sinceYield.elapsed()))
            continue;
        co_await waitForLine(clock.elapsed());
        sinceYield.restart();
    }
}
