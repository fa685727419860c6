#include "transfer/multiModem.h"

#include "connection/DataConnection.h"
#include "transfer/DeviceLine.h"
#include "transfer/QueuedLine.h"

#include <QCoreApplication>

#include <pthread.h>
#include <system_error>
#include <vector>

namespace {

constexpr char ThreadName[] = "brenvale-xfer";
// After them, what the peer still sends over a socket is read for at most this long before the
// close, so that the close does not reset the connection and take our last bytes with it.
constexpr int SocketGoodbyeMs = 500;

// Tells the peer of an abandoned transfer that it has ended, on a line of its own, as the
// transfer's own link saw the peer at its end.
void tellPeer(const std::shared_ptr<DeviceLine> &line, int task, bool heard, bool present)
{
    ModemState state;
    state.mTask = task;
    ModemLink link(state);
    link.setHeard(heard);
    link.setPeerPresent(present);
    line->allowWrites();
    const std::atomic<bool> never{false};
    line->run(link, link.Abort(), never);
    line->shutDown(SocketGoodbyeMs);
}

// Threads still telling their peer that an abandoned transfer has ended, after the transfer's
// object went: the program waits for them (a moment each) before it exits.
struct LingeringThreads
{
    std::mutex lock;
    std::vector<std::thread> threads;
    ~LingeringThreads()
    {
        for (std::thread &thread : threads)
            thread.join();
    }
};

void keepLingering(std::thread thread)
{
    static LingeringThreads lingering;
    std::lock_guard<std::mutex> lock(lingering.lock);
    lingering.threads.push_back(std::move(thread));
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
    // A burst is over once the line has been silent for a few characters' time, and never
    // sooner than a busy peer's pause between two writes.
    if (port && port->ConnectionType() == DataConnection::Serial && port->baudRate() > 0)
        lineQuietMs = int(qMax<qint64>(DefaultLineQuietMs, 4 * 11 * 1000 / port->baudRate() + 1));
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
    connect(m_port, &DataConnection::DataReceived, this, &multiModem::feedFromPort);
    connect(m_port, &DataConnection::Error, this, &multiModem::feedFromPort);
    connect(m_port, &QObject::destroyed, this, [this] { m_queued->close(); });
    feedFromPort();
}

bool multiModem::endBeforeRun(const QString &line)
{
    end(Failed, line);
    markRunDone(false);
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

void multiModem::runOnThread()
{
    const TransferLine::RunEnd how = m_line->run(m_link, m_run.Run(), m_abandon);
    if (how == TransferLine::RunEnd::Stopped) {
        m_heardAtEnd = m_link.heard();
        m_presentAtEnd = m_link.peerPresent();
        end(Failed, QStringLiteral("The transfer ended as its connection closed; the peer was "
                                   "sent the cancel sequence"));
    } else if (how == TransferLine::RunEnd::LineEnded) {
        endWithLostConnection();
    }
    markRunDone(how == TransferLine::RunEnd::Stopped);
}

void multiModem::endWithLostConnection()
{
    // The user's cancel stays one when the peer closes the line in answer to it.
    if (Cancel)
        end(UserCanceled, QStringLiteral("The connection closed as the transfer was canceled."));
    // A peer that ends the connection once it has everything (a serial server whose receiver
    // has left) had every block acknowledged; only its answer to the end went missing.
    else if (mTask == SendTask && resultIfLineEnds >= 0)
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

// Told while this object surely exists: the window's thread waits for m_runDone before it lets
// the object go, and nothing of it is touched after.
void multiModem::markRunDone(bool abandoned)
{
    QMetaObject::invokeMethod(this, &multiModem::onRunEnded, Qt::QueuedConnection);
    std::lock_guard<std::mutex> lock(m_runLock);
    m_abandoned = abandoned;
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
    if (m_abandoned)
        tellPeerAside();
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
    if (!line)
        return;
    try {
        keepLingering(std::thread(tellPeer, line, int(mTask), m_heardAtEnd, m_presentAtEnd));
    } catch (const std::system_error &) {
    }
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
