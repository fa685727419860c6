#include "transfer/multiModem.h"

#include "connection/DataConnection.h"
#include "transfer/DeviceLine.h"
#include "transfer/ModemBlock.h"
#include "transfer/QueuedLine.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <climits>
#include <pthread.h>
#include <system_error>
#include <vector>

namespace {

constexpr char ThreadName[] = "brenvale-xfer";
// The cancel sequence for a peer whose transfer ends on our side without the protocol's own end,
// as the tools send it: CAN bytes, then as many backspaces to wipe them from a terminal.
constexpr int CancelBytes = 8;
// How long a serial line is watched around that sequence: for the answer to a block in flight,
// which comes first (rb empties its input right after an answer, and a sequence that came before
// that would go with it), and after the sequence for a peer that still shows the transfer (its
// answers, or a sender's next block): that peer missed it and gets it once more. A peer that
// shows nothing gets no second sequence: it would reach whatever reads the line next (a shell,
// or the next transfer).
constexpr int CancelWatchMs = 300;
// What goes after an answer waits this long, for the peer to empty its input after it.
constexpr long AfterAnswerNs = 20'000'000;

QByteArray cancelSequence()
{
    return QByteArray(CancelBytes, ModemBlock::CAN) + QByteArray(CancelBytes, '\b');
}

// Whether bytes show the peer still in the transfer: a receiver's answers alone (a shell's output
// is text), or the start of a sender's next block.
bool showsTransfer(const QByteArray &heard, int task)
{
    if (heard.isEmpty())
        return false;
    if (task == ModemState::SendTask)
        return std::all_of(heard.begin(), heard.end(), [](char c) {
            return c == ModemBlock::ACK || c == ModemBlock::NAK || c == ModemBlock::CRC;
        });
    const char first = heard.front();
    return first == ModemBlock::SOH || first == ModemBlock::STX || first == ModemBlock::EOT;
}

// Waits up to CancelWatchMs for bytes that show the peer in the transfer.
bool peerShowsTransfer(TransferLine &line, int task)
{
    QElapsedTimer clock;
    clock.start();
    for (qint64 left = CancelWatchMs; left > 0 && !line.ended();
         left = CancelWatchMs - clock.elapsed()) {
        if (line.wait(int(left)) && showsTransfer(line.read(), task))
            return true;
    }
    return false;
}

void pauseAfterAnswer()
{
    timespec pause{0, AfterAnswerNs};
    ::nanosleep(&pause, nullptr);
}

// answerDue: a block of ours was on its way to the peer, whose answer is still to come.
void tellPeerItEnded(TransferLine &line, int task, bool answerDue)
{
    line.allowWrites();
    if (answerDue && peerShowsTransfer(line, task))
        pauseAfterAnswer();
    line.write(cancelSequence());
    if (peerShowsTransfer(line, task)) {
        pauseAfterAnswer();
        line.write(cancelSequence());
    }
}

// Threads still telling their peer that an abandoned transfer has ended, after the transfer's
// object went: the program waits for them (a moment each) before it exits.
class LingeringThreads
{
public:
    ~LingeringThreads()
    {
        for (std::thread &thread : m_threads)
            thread.join();
    }
    void keep(std::thread thread)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_threads.push_back(std::move(thread));
    }

private:
    std::mutex m_lock;
    std::vector<std::thread> m_threads;
};

LingeringThreads &lingering()
{
    static LingeringThreads threads;
    return threads;
}

} // namespace

multiModem::multiModem(DataConnection *port, int mode, int retries, int timeout, QObject *parent)
    : QObject(parent)
    , m_port(port)
    , m_link(*this)
    , m_run(*this, m_link)
{
    mMode = mode;
    mRetry = retries;
    mTimeOut = timeout;
    post = [this](const QVariantMap &data) { queueUpdate(data); };
    // A burst is over once the line has been silent for a few characters' time, and never
    // sooner than a busy peer's pause between two writes.
    if (port && port->ConnectionType() == DataConnection::Serial && port->baudRate() > 0)
        lineQuietMs = int(qMax<qint64>(DefaultLineQuietMs, 4 * 11 * 1000 / port->baudRate() + 1));
    m_updateTimer.setSingleShot(true);
    m_updateTimer.setInterval(UpdateEveryMs);
    connect(&m_updateTimer, &QTimer::timeout, this, &multiModem::deliverUpdates);
}

multiModem::~multiModem()
{
    abandon();
    finishRun();
}

bool multiModem::Send(const QStringList &files)
{
    if (m_started)
        return false;
    mTask = SendTask;
    mFiles = files;
    return start();
}

bool multiModem::Receive(const QString &target)
{
    if (m_started)
        return false;
    mTask = ReceiveTask;
    mFiles = QStringList{target};
    crc_mode = mMode != XMODEM;
    return start();
}

bool multiModem::start()
{
    m_started = true;
    m_running = true;
    // A line that is not open ends the transfer now, not on a thread that may start late: the
    // window knows of the end before it handles anything else (the next request of a script).
    if (!portUsable())
        return endBeforeRun(QStringLiteral("The connection is not open."));
    if (m_port && m_port->ConnectionType() == DataConnection::Serial) {
        m_loan = m_port->lendLine();
        m_link.feed(m_loan.received);
    }
    if (m_loan.fd >= 0) {
        m_line = std::make_shared<DeviceLine>(std::exchange(m_loan.fd, -1), m_port->baudRate(),
                                              [back = m_loan.back] { back->returned(); });
    } else {
        // The port lives on this thread: what the transfer writes is handed to it here.
        auto line = std::make_shared<QueuedLine>([port = m_port, this](const QByteArray &bytes) {
            QMetaObject::invokeMethod(
                this,
                [port, bytes] {
                    if (port)
                        port->Write(bytes);
                },
                Qt::QueuedConnection);
        });
        m_queued = line.get();
        m_line = line;
        if (m_port) {
            connect(m_port, &DataConnection::DataReceived, this, &multiModem::feedFromPort);
            connect(m_port, &DataConnection::Error, this, &multiModem::feedFromPort);
            connect(m_port, &QObject::destroyed, this, [this] { m_queued->close(); });
        }
        feedFromPort();
    }
    try {
        m_thread = std::thread([this, line = m_line, task = mTask] {
            bool answerDue = false;
            if (runOnThread(&answerDue))
                tellPeerItEnded(*line, task, answerDue);
        });
        pthread_setname_np(m_thread.native_handle(), ThreadName);
    } catch (const std::system_error &) {
        return endBeforeRun(QStringLiteral("The transfer's thread could not be started."));
    }
    return true;
}

bool multiModem::endBeforeRun(const QString &line)
{
    Status = Failed;
    AddLog(line);
    postSnapshot();
    {
        std::lock_guard<std::mutex> lock(m_runLock);
        m_runDone = true;
    }
    QMetaObject::invokeMethod(this, &multiModem::onRunEnded, Qt::QueuedConnection);
    return false;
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

void multiModem::cancel()
{
    Cancel = true;
    if (m_line)
        m_line->wake();
}

void multiModem::feedFromPort()
{
    if (!m_queued || m_finished)
        return;
    if (m_port)
        m_queued->push(m_port->ReadAll());
    // A closed connection still hands over what it had received; after that nothing comes.
    if (!portUsable())
        m_queued->setEnded();
}

bool multiModem::runOnThread(bool *answerDue)
{
    QElapsedTimer clock;
    clock.start();
    m_link.start(m_run.Run(), 0);
    bool abandoned = false;
    // The line was read to its end with no wait or write since: a drain now would be a read
    // that finds nothing (a system call a block on a fast line), so it takes nothing instead.
    bool justRead = false;
    while (!m_link.finished()) {
        if (m_abandon) {
            abandoned = true;
            *answerDue = mTask == SendTask && m_link.waiting() == ModemLink::Wait::Read;
            end(Failed, QStringLiteral("The transfer ended as its connection closed; the peer was "
                                       "sent the cancel sequence"));
            break;
        }
        m_link.setNow(clock.elapsed());
        if (m_link.waiting() == ModemLink::Wait::Write) {
            writeOutput();
            justRead = false;
        } else if (m_link.waiting() == ModemLink::Wait::Drain && !justRead) {
            m_link.feed(m_line->read());
            justRead = true;
        }
        if (m_link.ready()) {
            m_link.resume();
            continue;
        }
        if (m_line->ended()) {
            endWithLostConnection();
            break;
        }
        const qint64 wakeAt = m_link.wakeAt();
        const qint64 left =
            wakeAt < 0 ? -1 : std::clamp<qint64>(wakeAt - clock.elapsed(), 0, INT_MAX);
        justRead = m_line->wait(int(left));
        if (justRead)
            m_link.feed(m_line->read());
    }
    const bool tellPeer = abandoned && !m_queued;
    // Told while this object surely exists: the window's thread waits for m_runDone before it
    // lets the object go, and nothing of it is touched after.
    QMetaObject::invokeMethod(this, &multiModem::onRunEnded, Qt::QueuedConnection);
    std::lock_guard<std::mutex> lock(m_runLock);
    m_abandoned = abandoned;
    m_tellingPeer = tellPeer;
    m_runDone = true;
    m_runEnd.notify_all();
    return tellPeer;
}

void multiModem::writeOutput()
{
    if (m_link.outputHandOver() == ModemLink::HandOver::Yes)
        m_line->handOver();
    m_link.written(m_line->write(m_link.output()));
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
    m_link.stop();
    Status = status;
    AddLog(line);
    postSnapshot();
}

void multiModem::queueUpdate(const QVariantMap &data)
{
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(m_updateLock);
        first = m_updates.isEmpty();
        m_updates.append(data);
    }
    if (first)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_updateTimer.isActive())
                    m_updateTimer.start();
            },
            Qt::QueuedConnection);
}

void multiModem::deliverUpdates()
{
    QList<QVariantMap> batch;
    {
        std::lock_guard<std::mutex> lock(m_updateLock);
        batch.swap(m_updates);
    }
    if (!batch.isEmpty())
        emit userInterfaceUpdate(batch);
}

void multiModem::abandon()
{
    if (!m_running || m_finished)
        return;
    if (!m_line) { // it ended before it ran: nothing to tell a peer
        finishRun();
        return;
    }
    if (m_queued)
        feedFromPort();
    const bool cancelling = portUsable();
    if (cancelling) {
        m_abandon = true;
        m_line->interruptWrites();
    } else {
        m_line->setEnded();
    }
    waitForRun();
    // The connection closes next: a queued line's peer is told now, before it does, after what
    // the transfer wrote (still on its way to this thread).
    if (m_abandoned && m_queued && m_port) {
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        m_port->Write(cancelSequence());
        m_port->Flush();
    }
    finishRun();
}

void multiModem::waitForRun()
{
    std::unique_lock<std::mutex> lock(m_runLock);
    m_runEnd.wait(lock, [this] { return m_runDone; });
}

void multiModem::onRunEnded()
{
    finishRun();
    deliverUpdates();
    emit finished();
}

void multiModem::finishRun()
{
    if (!m_running || m_finished)
        return;
    waitForRun();
    m_finished = true;
    if (m_thread.joinable()) {
        // The thread of an abandoned serial transfer still tells the peer; it needs nothing of
        // this object for that.
        if (m_tellingPeer)
            lingering().keep(std::move(m_thread));
        else
            m_thread.join();
    }
    // An abandoned line is about to close: it goes back as it is, unread or not.
    if (m_port && !m_abandoned) {
        QByteArray unread = m_link.unread();
        if (m_queued)
            unread += m_queued->leftover();
        m_port->takeLineBack(m_loan, unread);
    }
    if (m_queued)
        m_queued->close();
    m_queued = nullptr;
    // The device's duplicate closes here (or when the peer has been told): a port closed
    // meanwhile is closed for good, and can be opened again.
    m_line.reset();
    if (m_port)
        disconnect(m_port, nullptr, this, nullptr);
    m_running = false;
    if (!m_updateTimer.isActive())
        m_updateTimer.start();
}
