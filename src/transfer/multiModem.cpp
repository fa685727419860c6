#include "transfer/multiModem.h"

#include "connection/DataConnection.h"
#include "transfer/DeviceLine.h"
#include "transfer/QueuedLine.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <pthread.h>
#include <system_error>
#include <vector>

namespace {

constexpr char ThreadName[] = "brenvale-xfer";
// How long the peer of an abandoned transfer is told for, its answers heard. Nobody waits for it
// (the window has gone), so it waits for the rest of an unanswered block on a slow line too: a
// 1 KiB block takes 4.3 s at 2400 baud, and a receiver that finds it spoilt asks again a quiet
// second after it; then it tells the peer again. After it, what the peer still sends over a
// socket is read for a moment before the close (so that the close does not reset the connection
// and take our last bytes with it). By the clock, whatever the peer sends.
constexpr qint64 TellAsideAfterBlockMs = 5500;
constexpr qint64 TellAsideMs = 7500;
constexpr qint64 SocketGoodbyeMs = 300;
// A program that quits gives the tellings still at it this long (from its quit) before it cuts
// them short, so that it exits within about two seconds.
constexpr qint64 QuitTellMs = 1500;

// Threads still telling their peer that an abandoned transfer has ended, after the transfer's
// object went: each lets go of its line as it ends; a program that quits waits for them a moment
// and then cuts them short.
class Tellers
{
public:
    ~Tellers()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        if (!m_done.wait_for(lock, std::chrono::milliseconds(QuitTellMs),
                             [this] { return m_running == 0; })) {
            m_quitting = true;
            for (const std::weak_ptr<DeviceLine> &telling : m_lines) {
                if (const std::shared_ptr<DeviceLine> line = telling.lock())
                    line->wake();
            }
        }
        m_done.wait(lock, [this] { return m_running == 0; });
    }
    void start(std::shared_ptr<DeviceLine> line, int task, bool heard, bool present)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        std::erase_if(m_lines,
                      [](const std::weak_ptr<DeviceLine> &gone) { return gone.expired(); });
        try {
            m_lines.push_back(line);
            std::thread(&Tellers::tell, this, std::move(line), task, heard, present).detach();
            ++m_running;
        } catch (const std::system_error &) {
        }
    }

private:
    // Tells the peer that the transfer ends here, on a line of its own, as the transfer's own link
    // saw the peer at its end.
    void tell(std::shared_ptr<DeviceLine> line, int task, bool heard, bool present)
    {
        QElapsedTimer clock;
        clock.start();
        ModemState state;
        state.mTask = task;
        ModemLink link(state);
        link.setHeard(heard);
        link.setPeerPresent(present);
        line->allowWrites();
        line->run(link, link.Abort(TellAsideAfterBlockMs), m_quitting, TellAsideMs);
        const qint64 left = m_quitting ? 0 : TellAsideMs + SocketGoodbyeMs - clock.elapsed();
        line->shutDown(int(qBound<qint64>(0, left, SocketGoodbyeMs)));
        line.reset();
        std::lock_guard<std::mutex> lock(m_lock);
        --m_running;
        m_done.notify_all();
    }

    std::mutex m_lock;
    std::condition_variable m_done;
    int m_running = 0;
    std::vector<std::weak_ptr<DeviceLine>> m_lines; // to wake when the program quits
    std::atomic<bool> m_quitting{false};
};

Tellers &tellers()
{
    static Tellers all;
    return all;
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
    count = [this](bool transmitted, qint64 bytes) { queueCount(transmitted, bytes); };
    // The result reaches the window at once, not with the next batch.
    onDecided = [this] {
        QMetaObject::invokeMethod(this, &multiModem::deliverUpdates, Qt::QueuedConnection);
    };
    // A burst is over once the line has been silent for a few characters' time, and never
    // sooner than a busy peer's pause between two writes.
    if (port && port->ConnectionType() == DataConnection::Serial && port->baudRate() > 0)
        lineQuietMs = int(qMax<qint64>(DefaultLineQuietMs, 4 * 11 * 1000 / port->baudRate() + 1));
    if (!port || port->ConnectionType() != DataConnection::Serial)
        blockPauseMs = 0;
    m_updateTimer.setInterval(UpdateEveryMs);
    connect(&m_updateTimer, &QTimer::timeout, this, &multiModem::deliverUpdates);
}

multiModem::~multiModem()
{
    abandon();
    finishRun();
}

bool multiModem::start(Tasks task, const QStringList &files)
{
    if (m_started)
        return false;
    mTask = task;
    mFiles = files;
    if (task == ReceiveTask)
        crc_mode = mMode != XMODEM;
    m_started = m_running = true;
    m_updateTimer.start();
    // From here the transfer is under way, also while its thread has yet to run.
    Status = Starting;
    // A line that is not open ends the transfer now, not on a thread that may start late: the
    // window knows of the end before it handles anything else (the next request of a script).
    if (!portUsable())
        return endBeforeRun(QStringLiteral("The connection is not open."));
    if (m_port->ConnectionType() == DataConnection::Serial) {
        m_loan = m_port->lendLine();
        m_link.feed(m_loan.received);
    }
    if (m_loan.fd >= 0)
        m_line = std::make_shared<DeviceLine>(std::exchange(m_loan.fd, -1), m_port->baudRate(),
                                              [back = m_loan.back] { back->returned(); });
    else
        queueLine();
    try {
        m_thread = std::thread([this] { runOnThread(); });
        pthread_setname_np(m_thread.native_handle(), ThreadName);
    } catch (const std::system_error &) {
        return endBeforeRun(QStringLiteral("The transfer's thread could not be started."));
    }
    return true;
}

// The port lives on this thread: what the transfer writes is handed to it here.
void multiModem::queueLine()
{
    const auto send = [port = m_port, this](const QByteArray &bytes) {
        QMetaObject::invokeMethod(
            this,
            [port, bytes] {
                if (port)
                    port->Write(bytes);
            },
            Qt::QueuedConnection);
    };
    const auto wantMore = [this] {
        QMetaObject::invokeMethod(this, &multiModem::feedFromPort, Qt::QueuedConnection);
    };
    auto line = std::make_shared<QueuedLine>(send, wantMore);
    m_queued = line.get();
    m_line = line;
    connect(m_port, &DataConnection::DataReceived, this, &multiModem::feedFromPort);
    connect(m_port, &DataConnection::Error, this, &multiModem::feedFromPort);
    connect(m_port, &QObject::destroyed, this, [this] { m_queued->close(); });
    feedFromPort();
}

bool multiModem::endBeforeRun(const QString &line)
{
    AddLog(line);
    decide(Failed);
    markRunDone(false, false);
    return false;
}

bool multiModem::portUsable() const
{
    if (!m_port)
        return false;
    if (m_port->ConnectionType() == DataConnection::Serial)
        return m_port->isOpen();
    return m_port->ConnectionType() != DataConnection::TCP || m_port->TCPisConnected();
}

void multiModem::cancel()
{
    Cancel = true;
    if (m_line)
        m_line->hurryWrites();
}

void multiModem::feedFromPort()
{
    if (!m_queued || m_finished)
        return;
    if (m_port)
        m_queued->push(m_port->Read(m_queued->room()));
    // A closed connection still hands over what it had received; after that nothing comes.
    if (!portUsable() && (!m_port || m_port->RXBytesAvailable() == 0))
        m_queued->setEnded();
}

void multiModem::runOnThread()
{
    const TransferLine::RunEnd how = m_line->run(m_link, m_run.Run(), m_abandon);
    if (how == TransferLine::RunEnd::Stopped) {
        endBy(Failed, QStringLiteral("The transfer ended as its connection closed; the peer was "
                                     "sent the cancel sequence"));
        m_heardAtEnd = m_link.heard();
        m_presentAtEnd = m_link.peerPresent();
    } else if (how == TransferLine::RunEnd::LineEnded) {
        endWithLostConnection();
    } else if (Status <= 0 && !m_link.peerPresent()) {
        // Nobody is there to read what we wrote and is still on its way: it would reach the next
        // program on the line.
        m_line->dropUnsent();
    }
    const bool stopped = how == TransferLine::RunEnd::Stopped;
    markRunDone(stopped, stopped && tellPeer);
}

void multiModem::endWithLostConnection()
{
    // A peer that ends the connection once it has everything (a serial server whose receiver
    // has left) had every block acknowledged; only its answer to the end went missing.
    if (!Cancel && mTask == SendTask && resultIfLineEnds >= 0)
        endBy(resultIfLineEnds,
              QStringLiteral("The connection closed after every block was acknowledged."));
    else
        endBy(Failed, QStringLiteral("The connection is not open."));
    // Nobody is left to tell.
    tellPeer = false;
}

void multiModem::endBy(qint64 status, const QString &line)
{
    // The protocol goes first: its files are closed and a partial one removed.
    m_link.stop();
    if (decided())
        return;
    // The user's cancel stays one, whatever the line did meanwhile.
    if (Cancel) {
        status = UserCanceled;
        AddLog(QStringLiteral("User canceled"));
    }
    AddLog(line);
    tellPeer = true;
    decide(status);
}

void multiModem::markRunDone(bool abandoned, bool tellAside)
{
    QMetaObject::invokeMethod(this, &multiModem::onRunEnded, Qt::QueuedConnection);
    std::lock_guard<std::mutex> lock(m_runLock);
    m_abandoned = abandoned;
    m_tellAside = tellAside;
    m_runDone = true;
    m_runEnd.notify_all();
}

void multiModem::queueUpdate(const QVariantMap &data)
{
    // Each snapshot is the whole state: the newest one in a batch stands for those before it.
    std::lock_guard<std::mutex> lock(m_updateLock);
    m_pending.snapshot = data;
}

void multiModem::queueCount(bool transmitted, qint64 count)
{
    std::lock_guard<std::mutex> lock(m_updateLock);
    std::optional<qint64> &sum = transmitted ? m_pending.transmitted : m_pending.received;
    sum = sum.value_or(0) + count;
}

void multiModem::deliverUpdates()
{
    Pending pending;
    {
        std::lock_guard<std::mutex> lock(m_updateLock);
        std::swap(pending, m_pending);
    }
    QList<QVariantMap> batch;
    if (pending.transmitted)
        batch.append(QVariantMap{{QStringLiteral("TXbytes"), *pending.transmitted}});
    if (pending.received)
        batch.append(QVariantMap{{QStringLiteral("RXbytes"), *pending.received}});
    if (!pending.snapshot.isEmpty())
        batch.append(pending.snapshot);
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
    feedFromPort();
    if (portUsable()) {
        m_abandon = true;
        m_line->interruptWrites();
    } else {
        m_line->setEnded();
    }
    waitForRun();
    if (m_tellAside)
        tellPeerAside();
    finishRun();
}

void multiModem::letGo()
{
    if (!m_running || m_finished || !decided())
        return;
    // What is left after the result stops at once, but for telling the peer (six seconds at most).
    LineWanted = true;
    if (m_line)
        m_line->wake();
    waitForRun();
    // The last words of a connection on this thread go before anything of the next transfer.
    if (m_queued)
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    finishRun();
}

void multiModem::tellPeerAside()
{
    std::shared_ptr<DeviceLine> line = std::dynamic_pointer_cast<DeviceLine>(m_line);
    if (m_queued && m_port) {
        // What the transfer wrote goes first (it is still on its way to this thread); the cancel
        // then goes on a descriptor of the socket's own, which outlives the connection's close.
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        m_port->Flush();
        const int fd = m_port->duplicateSocket();
        if (fd >= 0)
            line = std::make_shared<DeviceLine>(fd, 0);
    }
    if (line)
        tellers().start(std::move(line), int(mTask), m_heardAtEnd, m_presentAtEnd);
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
    if (m_thread.joinable())
        m_thread.join();
    // An abandoned line is about to close: it goes back as it is, unread or not.
    if (m_port && !m_abandoned) {
        QByteArray unread = m_link.unread();
        if (m_queued)
            unread += m_queued->read();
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
    m_updateTimer.stop();
}
