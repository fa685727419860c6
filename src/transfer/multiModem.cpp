#include "transfer/multiModem.h"

#include "connection/DataConnection.h"
#include "transfer/ModemBlock.h"

#include <QElapsedTimer>

#include <algorithm>

#include <sched.h>
#include <time.h>

namespace {

// Longest wait between two looks at the Cancel flag while the line is silent.
constexpr int CancelLookMs = 50;
// The event loop gets a turn at least this often while bytes keep coming, so that the other
// windows' keys and the automation servers are served meanwhile.
constexpr int YieldEveryMs = 2;
// How often work aside is looked at while the event loop turns.
constexpr int AsidePollMs = 5;
// While an answer is due soon, how long the line is looked at between two passes of the event loop.
constexpr qint64 LineLookNs = 50'000;
// How long a write with the hand-over leaves the processor to the peer.
constexpr long HandOverNs = 10'000;
// The cancel sequence for a peer whose transfer ends on our side without the protocol's own end;
// how long it waits for the answer to a block in flight, and then for the receiver to be ready;
// when it goes again, for a receiver that was slow to empty its input after that answer.
constexpr int CancelBytes = 8;
constexpr int AnswerBeforeCancelMs = 300;
constexpr long CancelHandOverNs = 20'000'000;
constexpr long CancelAgainNs = 150'000'000;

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
    m_link.setTakesWorkAside(true);
    // A burst is over once the line has been silent for a few characters' time, and never
    // sooner than a busy peer's pause between two writes.
    if (port && port->ConnectionType() == DataConnection::Serial && port->baudRate() > 0)
        lineQuietMs = int(qMax<qint64>(DefaultLineQuietMs, 4 * 11 * 1000 / port->baudRate() + 1));
}

multiModem::~multiModem()
{
    // Work aside refers to the run's frames, and the run to the members below: join the work,
    // then unwind the run while the members exist.
    joinWorkAside();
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
    // A peer that ends the connection once it has everything (a serial server whose receiver
    // has left) had every block acknowledged; only its answer to the end went missing.
    if (mTask == SendTask && resultIfLineEnds >= 0)
        end(resultIfLineEnds,
            QStringLiteral("The connection closed after every block was acknowledged."));
    else
        end(Failed, QStringLiteral("The connection is not open."));
}

void multiModem::end(qint64 status, const QString &line)
{
    joinWorkAside(); // the work refers to the protocol's frames
    m_link.stop();
    Status = status;
    AddLog(line);
    postSnapshot();
}

void multiModem::abandon()
{
    if (!isRunning() || m_link.finished())
        return;
    if (!portUsable()) {
        end(Failed, QStringLiteral("The connection is not open."));
        kill();
        return;
    }
    // The protocol ends first: a wait below may hand the port's news to it (a socket says
    // readyRead inside its wait), and it must write nothing more.
    const bool blockInFlight = mTask == SendTask && m_link.waiting() == ModemLink::Wait::Read;
    end(Failed, QStringLiteral("The transfer ended as its connection closed; the peer was sent "
                               "twice %1 x CAN")
                    .arg(CancelBytes));
    // A receiver empties its input right after each answer (rb does): cancel bytes that come
    // before it has answered the block in flight are thrown away with it.
    m_port->Flush();
    if (blockInFlight && m_port->WaitForData(AnswerBeforeCancelMs))
        handOverToPeer(CancelHandOverNs);
    // A busy machine may hold the receiver between its answer and emptying its input for long
    // enough to lose the first sequence; one later is read.
    for (const long pause : {0L, CancelAgainNs}) {
        if (pause)
            handOverToPeer(pause);
        m_port->Write(QByteArray(CancelBytes, ModemBlock::CAN));
        m_port->Flush();
    }
    kill();
}

// A receiver that has just answered may still be on its way to empty its input: rb writes its
// answer and then throws away what it holds, in two system calls. Woken by that answer, we could
// run in between (on its processor, before it, or while it waits for another task there), and a
// block written then is thrown away whole: rb waits out its time-out of seconds and asks again.
// A yield does not hand the processor over (the scheduler may pick us again at once); sleeping
// does: a few microseconds, about the system's timer slack, a fraction of a block's round trip.
void multiModem::handOverToPeer(long ns)
{
    timespec pause{0, ns};
    ::nanosleep(&pause, nullptr);
}

// A yield around a write on a serial line, unless the offers are held back (ProcessorOffers).
// Before a block of a send: where our thread took the processor of a receiver that has answered
// but not yet emptied its input (rx and rb do so in the system call after their answer), it lets
// the receiver finish first, and the block is not thrown away. After an answer of a receive: the
// one who carries it to the sender (a relay, a peer on a pseudo-terminal) was just woken, most
// likely onto this processor, and would otherwise wait for this thread's whole way back to its
// wait.
void multiModem::offerProcessor()
{
    if (!m_offers.due())
        return;
    QElapsedTimer took;
    took.start();
    ::sched_yield();
    m_offers.took(took.nsecsElapsed());
}

QCoro::Task<> multiModem::writeOutput()
{
    if (!portUsable()) {
        m_link.written(false);
        co_return;
    }
    const QByteArray data = m_link.output();
    const bool serial = m_port->ConnectionType() == DataConnection::Serial;
    if (m_link.outputHandOver() == ModemLink::HandOver::Yes)
        handOverToPeer(HandOverNs);
    else if (mTask == SendTask && serial)
        offerProcessor();
    m_port->Write(data);
    if (serial && mTask == ReceiveTask)
        offerProcessor();
    if (serial) {
        // The output leaves at the line's pace; other threads and the windows go on meanwhile.
        const qint64 lineMs = data.size() * 11 * 1000 / qMax(1, m_port->baudRate());
        co_await waitUntil([this] { return !m_port || m_port->TXBytesLeftToSend() == 0; },
                           int(qMin<qint64>(2 * lineMs + 1000, 600000)));
    }
    m_link.written(portUsable());
}

QCoro::Task<> multiModem::workAside()
{
    m_asideResult = -1;
    m_aside = std::thread([this, work = m_link.work()] { m_asideResult = work() ? 1 : 0; });
    co_await waitUntil([this] { return m_asideResult >= 0; }, -1, AsidePollMs);
    joinWorkAside();
    m_link.workDone(m_asideResult == 1);
}

void multiModem::joinWorkAside()
{
    if (m_aside.joinable())
        m_aside.join();
}

void multiModem::takeInput(qint64 nowNs)
{
    if (!m_port)
        return;
    if (m_port->RXBytesAvailable() > 0)
        m_answers.heard(nowNs);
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

void multiModem::lookAtLine(const QElapsedTimer &clock, qint64 ns)
{
    const qint64 until = clock.nsecsElapsed() + ns;
    while (m_port && m_port->RXBytesAvailable() == 0 && clock.nsecsElapsed() < until)
        m_port->Poll();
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
        if (m_link.waiting() == ModemLink::Wait::Write) {
            co_await writeOutput();
            if (mTask == SendTask)
                m_answers.wrote(clock.nsecsElapsed());
        }
        if (m_link.waiting() == ModemLink::Wait::Work)
            co_await workAside();
        takeInput(clock.nsecsElapsed());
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
        if (m_link.waiting() == ModemLink::Wait::Read && m_answers.awake(clock.nsecsElapsed())) {
            // Passes of the event loop that do not sleep, so the windows and the servers are
            // served meanwhile, each followed by a moment's look at the line itself.
            co_await yield();
            sinceYield.restart();
            lookAtLine(clock, LineLookNs);
            continue;
        }
        co_await waitForLine(clock.elapsed());
        sinceYield.restart();
    }
}
