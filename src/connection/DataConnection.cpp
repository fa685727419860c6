#include "connection/DataConnection.h"

#include "common/BaudRateList.h"
#include "connection/SerialErrorMap.h"
#include "connection/SocketErrorMap.h"
#include "connection/TCPconfig.h"
#include "platform/DescriptorListener.h"
#include "platform/TcpPeer.h"
#include "platform/WaitingClients.h"

#include <QEventLoop>
#include <QPointer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <utility>

#include <fcntl.h>
#include <sys/socket.h>

namespace {

// Socket codes used when the endpoint itself is wrong, before any socket is involved.
constexpr int InvalidAddressCode = 103;
constexpr int InvalidPortCode = 107;
// Bounds how long Flush() waits for room in the serial driver.
constexpr int FlushWaitMs = 1000;
// What a stream may leave queued in a socket beyond the system's own buffer.
constexpr qint64 SocketStreamQueue = 512 * 1024;
// Clients a server holds while the last one's leave is unhandled; more wait in the backlog.
constexpr qsizetype HeldClientsBound = 30;
// What a socket reads ahead of its owner: beyond it the peer waits, as the system's flow control
// makes it, instead of the program holding whatever the peer sends.
constexpr qint64 SocketReadAhead = 1 << 20;

DataConnection::PingRunner &pingRunner()
{
    static DataConnection::PingRunner runner = DataConnection::defaultPingRunner();
    return runner;
}

// Runs the event loop, user input held back, until something quits the loop or the time passes:
// a slow host must not freeze the program, and no click may start a second attempt meanwhile.
void runEventsFor(QEventLoop &loop, qint64 ms)
{
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(int(qBound<qint64>(0, ms, qint64(std::numeric_limits<int>::max()))));
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

qint64 milliseconds(int seconds)
{
    return qint64(seconds) * 1000;
}

} // namespace

DataConnection::DataConnection(QObject *parent)
    : Platform::SerialPort(parent)
{
    connect(this, &Platform::SerialPort::readyRead, this, &DataConnection::DataReceived);
    connect(this, &Platform::SerialPort::failed, this, &DataConnection::onSerialFailure);
    connect(this, &Platform::SerialPort::lineStateChanged, this, &DataConnection::LineStateChanged);
    connect(this, &Platform::SerialPort::readyToWrite, this, &DataConnection::ReadyToWrite);
}

DataConnection::~DataConnection()
{
    if (m_socket)
        m_socket->disconnect(this);
    if (m_server)
        m_server->close();
    releaseHeldClients();
}

bool DataConnection::TCPisConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

QString DataConnection::TCPRemoteAddress() const
{
    return m_socket ? m_socket->peerAddress().toString() : QString();
}

qint64 DataConnection::RXBytesAvailable() const
{
    switch (m_type) {
    case Serial:
        return bytesAvailable();
    case TCP:
        return m_returned.size() + (m_socket ? m_socket->bytesAvailable() : 0);
    case Null:
        break;
    }
    return 0;
}

bool DataConnection::readAheadDue() const
{
    switch (m_type) {
    case Serial:
        return SerialPort::readBufferFull() || SerialPort::floodPaused();
    case TCP:
        return m_socket && m_socket->bytesAvailable() >= SocketReadAhead;
    case Null:
        break;
    }
    return false;
}

qint64 DataConnection::TXBytesLeftToSend() const
{
    switch (m_type) {
    case Serial:
        return bytesToWrite();
    case TCP:
        return m_socket ? m_socket->bytesToWrite() : 0;
    case Null:
        break;
    }
    return 0;
}

bool DataConnection::Connect()
{
    switch (m_type) {
    case Serial:
        m_serialError = 0;
        if (open())
            return true;
        m_serialError = serialErrorCode(lastErrorOperation(), lastErrno());
        return false;
    case TCP:
        if (m_connecting)
            return false; // one attempt at a time
        return m_isServer ? listen() : connectClient();
    case Null:
        break;
    }
    return true;
}

bool DataConnection::listen()
{
    dropSocket();
    m_tcpError = 0;
    if (m_port < 1 || m_port > 65535) {
        m_tcpError = InvalidPortCode;
        return false;
    }
    if (!m_server) {
        // A socket is made of a client when its turn comes, so nothing reads from one that waits.
        m_server = new Platform::DescriptorListener(
            this, [this](qintptr client) { onIncomingClient(client); });
        m_heldClients = std::make_unique<HeldClients>(m_server, HeldClientsBound);
    }
    // Listening again after a client left: the port stays open, so a client that came meanwhile
    // is neither turned away nor lost from the backlog.
    if (!m_server->isListening() || m_server->serverPort() != quint16(m_port) ||
        m_listeningOn != m_listenAddress) {
        m_server->close();
        releaseHeldClients();
        if (!m_server->listen(m_listenAddress, quint16(m_port))) {
            m_tcpError = socketErrorCode(m_server->serverError());
            return false;
        }
        m_listeningOn = m_listenAddress;
    }
    m_listening = true;
    if (!m_heldClients->isEmpty())
        QMetaObject::invokeMethod(this, &DataConnection::takeHeldClient, Qt::QueuedConnection);
    return true;
}

void DataConnection::onIncomingClient(qintptr descriptor)
{
    if (!m_socket && m_heldClients->isEmpty()) {
        takeClient(descriptor);
        return;
    }
    // One client at a time. One that comes once the last has left waits until the owner has
    // handled that leave, which reads what the last one sent.
    if (m_socket && !clientHasLeft()) {
        refuseClient(descriptor);
        return;
    }
    m_heldClients->add(descriptor);
}

bool DataConnection::clientHasLeft() const
{
    return m_socket->state() != QAbstractSocket::ConnectedState ||
           Platform::tcpPeerHasClosed(m_socket->socketDescriptor());
}

bool DataConnection::takeClient(qintptr descriptor)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return false;
    }
    adoptSocket(socket);
    emit Connected();
    return true;
}

void DataConnection::takeHeldClient()
{
    if (!m_server || !m_server->isListening() || m_socket)
        return;
    m_heldClients->serveNext(
        [this](const HeldClients::Entry &held) { return takeClient(held.client); });
}

void DataConnection::refuseClient(qintptr descriptor)
{
    QTcpSocket client;
    if (client.setSocketDescriptor(descriptor))
        client.abort();
}

void DataConnection::releaseHeldClients()
{
    if (m_heldClients)
        m_heldClients->clear([](const HeldClients::Entry &held) { refuseClient(held.client); });
}

bool DataConnection::connectClient()
{
    dropSocket();
    m_tcpError = 0;
    if (!TCPconfig::isValidHost(m_address)) {
        m_tcpError = InvalidAddressCode;
        return false;
    }
    if (m_port < 1 || m_port > 65535) {
        m_tcpError = InvalidPortCode;
        return false;
    }
    // The ping's verdict does not stop the attempt: a host may drop pings and still take
    // connections; the connect wait below decides. Both waits let the event loop run, so the
    // connection may be closed or deleted meanwhile.
    QPointer<DataConnection> self(this);
    m_connecting = true;
    Ping(m_address, m_timeout);
    if (!self || !m_connecting)
        return false; // deleted or closed while the ping ran
    auto *socket = new QTcpSocket(this);
    adoptSocket(socket);
    socket->connectToHost(m_address, quint16(m_port));
    const bool connected = waitForConnected(socket);
    if (!self)
        return false;
    m_connecting = false;
    if (m_socket != socket)
        return false; // closed while connecting
    if (connected)
        return true;
    const QAbstractSocket::SocketError error = socket->error();
    // A time-out keeps the code 0: the owner words it as "Connection timed out".
    if (error != QAbstractSocket::SocketTimeoutError &&
        error != QAbstractSocket::UnknownSocketError)
        m_tcpError = socketErrorCode(error);
    socket->disconnect(this);
    socket->abort();
    return false;
}

bool DataConnection::waitForConnected(QTcpSocket *socket)
{
    QPointer<QTcpSocket> watched(socket);
    QEventLoop loop;
    connect(socket, &QAbstractSocket::stateChanged, &loop, [&loop](QAbstractSocket::SocketState s) {
        if (s == QAbstractSocket::ConnectedState || s == QAbstractSocket::UnconnectedState)
            loop.quit();
    });
    connect(socket, &QObject::destroyed, &loop, &QEventLoop::quit);
    if (socket->state() != QAbstractSocket::UnconnectedState &&
        socket->state() != QAbstractSocket::ConnectedState)
        runEventsFor(loop, milliseconds(m_timeout));
    return watched && watched->state() == QAbstractSocket::ConnectedState;
}

void DataConnection::setConnectionTimeout(int seconds)
{
    // Held to the setting's limits: seconds become milliseconds, which must not overflow.
    m_timeout = std::clamp(seconds, MinTimeoutSeconds, MaxTimeoutSeconds);
}

void DataConnection::adoptSocket(QTcpSocket *socket)
{
    m_socket = socket;
    socket->setParent(this);
    socket->setReadBufferSize(SocketReadAhead);
    connect(socket, &QTcpSocket::readyRead, this, &DataConnection::DataReceived);
    connect(socket, &QTcpSocket::errorOccurred, this, &DataConnection::onSocketError);
    connect(socket, &QTcpSocket::connected, this, &DataConnection::Connected);
    connect(socket, &QTcpSocket::bytesWritten, this, &DataConnection::ReadyToWrite);
}

void DataConnection::dropSocket()
{
    m_returned.clear();
    if (!m_socket)
        return;
    QTcpSocket *socket = std::exchange(m_socket, nullptr);
    socket->disconnect(this);
    // A socket still connecting has nothing queued to deliver: it stops at once (a plain
    // disconnect would wait for the connection to come first).
    const QAbstractSocket::SocketState state = socket->state();
    if (state == QAbstractSocket::HostLookupState || state == QAbstractSocket::ConnectingState)
        socket->abort();
    if (socket->state() == QAbstractSocket::UnconnectedState) {
        socket->deleteLater();
        return;
    }
    // Let queued bytes go out before the socket goes away.
    connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    socket->disconnectFromHost();
}

void DataConnection::onSocketError()
{
    if (m_connecting || !m_socket)
        return; // the connect wait judges its own outcome
    m_tcpError = socketErrorCode(m_socket->error());
    emit Error(m_tcpError);
}

void DataConnection::onSerialFailure(Platform::SerialPort::Operation operation, int errnoValue)
{
    m_serialError = serialErrorCode(operation, errnoValue);
    emit Error(m_serialError);
}

void DataConnection::Close()
{
    switch (m_type) {
    case Serial:
        close();
        break;
    case TCP:
        m_connecting = false;
        dropSocket();
        if (m_server)
            m_server->close();
        releaseHeldClients();
        m_listening = false;
        break;
    case Null:
        break;
    }
}

void DataConnection::readToTheEnd()
{
    if (m_type == Serial)
        finishReading();
}

DataConnection::Loan DataConnection::lendLine()
{
    return m_type == Serial ? lend() : Loan();
}

void DataConnection::takeLineBack(const Loan &loan, const QByteArray &unread)
{
    switch (m_type) {
    case Serial:
        takeBack(loan, unread);
        break;
    case TCP:
        if (unread.isEmpty() || !m_socket)
            break;
        m_returned.prepend(unread);
        scheduleDataReceived();
        break;
    case Null:
        break;
    }
}

int DataConnection::duplicateSocket() const
{
    if (m_type != TCP || !m_socket || m_socket->socketDescriptor() < 0)
        return -1;
    return ::fcntl(int(m_socket->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
}

QByteArray DataConnection::Read(qint64 count)
{
    switch (m_type) {
    case Serial:
        return read(count);
    case TCP:
        if (!m_returned.isEmpty()) {
            QByteArray out = m_returned.left(count);
            m_returned.remove(0, out.size());
            if (out.size() < count && hasSocketData())
                out += m_socket->read(count - out.size());
            return out;
        }
        return hasSocketData() ? m_socket->read(count) : QByteArray();
    case Null:
        break;
    }
    return {};
}

QByteArray DataConnection::ReadAll()
{
    switch (m_type) {
    case Serial:
        return readAll();
    case TCP:
        if (!m_returned.isEmpty())
            return std::exchange(m_returned, {}) +
                   (hasSocketData() ? m_socket->readAll() : QByteArray());
        return hasSocketData() ? m_socket->readAll() : QByteArray();
    case Null:
        break;
    }
    return {};
}

QByteArray DataConnection::LookAhead() const
{
    switch (m_type) {
    case Serial:
        return peekAll();
    case TCP:
        return m_returned +
               (hasSocketData() ? m_socket->peek(m_socket->bytesAvailable()) : QByteArray());
    case Null:
        break;
    }
    return {};
}

void DataConnection::Write(const QByteArray &data)
{
    switch (m_type) {
    case Serial:
        write(data);
        break;
    case TCP:
        if (m_socket && m_socket->isOpen())
            m_socket->write(data);
        break;
    case Null:
        break;
    }
}

qint64 DataConnection::WriteSome(const char *data, qint64 size)
{
    switch (m_type) {
    case Serial:
        return writeNow(data, size);
    case TCP: {
        if (!m_socket || !m_socket->isOpen())
            return -1;
        const qint64 room = qMin(size, SocketStreamQueue - m_socket->bytesToWrite());
        return room > 0 ? m_socket->write(data, room) : 0;
    }
    case Null:
        break;
    }
    return size;
}

void DataConnection::Flush()
{
    switch (m_type) {
    case Serial:
        pushQueued(FlushWaitMs);
        break;
    case TCP:
        if (m_socket)
            m_socket->flush();
        break;
    case Null:
        break;
    }
}

void DataConnection::Poll()
{
    switch (m_type) {
    case Serial:
        poll();
        break;
    case TCP:
        if (!m_socket)
            break;
        m_socket->flush();
        if (m_socket->bytesAvailable() > 0)
            scheduleDataReceived();
        break;
    case Null:
        break;
    }
}

void DataConnection::scheduleDataReceived()
{
    QTimer::singleShot(0, this, &DataConnection::DataReceived);
}

bool DataConnection::hasSocketData() const
{
    return m_socket && m_socket->bytesAvailable() > 0;
}

bool DataConnection::EndOfFile() const
{
    return RXBytesAvailable() == 0;
}

void DataConnection::SetBreak()
{
    if (m_type == Serial)
        setBreak(true);
}

void DataConnection::ClearBreak()
{
    if (m_type == Serial)
        setBreak(false);
}

void DataConnection::LeaveDTROnClose()
{
    if (m_type == Serial)
        leaveDTROnClose();
}

void DataConnection::XmitWait()
{
    if (m_type != Serial || !isOpen())
        return;
    // Generous: twice the line time of what is queued (11 bits a character), plus a second.
    const qint64 queued = bytesToWrite();
    const qint64 lineMs = queued * 11 * 1000 / qMax(1, baudRate());
    drain(int(qMin<qint64>(2 * lineMs + 1000, 600000)));
}

bool DataConnection::Reset()
{
    if (reset())
        return true;
    m_serialError = serialErrorCode(lastErrorOperation(), lastErrno());
    return false;
}

void DataConnection::RequestLineChangeNotification(bool on)
{
    requestLineChangeNotification(on);
}

void DataConnection::setBaud(int codeOrRate)
{
    setBaudRate(BaudRateList::rateForSerialValue(codeOrRate));
}

int DataConnection::PingResult(const QString &output)
{
    if (!output.contains(QLatin1String("ping statistics")))
        return -1;
    QString text = output;
    text.replace(QLatin1String("100.0%"), QLatin1String("100%"));
    return text.indexOf(QLatin1String("100%")) > 0 ? 0 : 1;
}

int DataConnection::Ping(const QString &host, int timeoutSeconds)
{
    // Only a host name or an IP literal ever reaches the command line, as one argument.
    if (!TCPconfig::isValidHost(host))
        return -1;
    const int deadline = std::clamp(timeoutSeconds, MinTimeoutSeconds, MaxTimeoutSeconds);
    const QStringList arguments{QStringLiteral("-c"), QStringLiteral("1"),
                                QStringLiteral("-w"), QString::number(deadline),
                                QStringLiteral("--"), host};
    return PingResult(pingRunner()(arguments, deadline));
}

void DataConnection::setPingRunner(PingRunner runner)
{
    pingRunner() = runner ? std::move(runner) : defaultPingRunner();
}

DataConnection::PingRunner DataConnection::defaultPingRunner()
{
    return [](const QStringList &arguments, int timeoutSeconds) {
        QProcess ping;
        ping.setProcessChannelMode(QProcess::MergedChannels);
        QEventLoop loop;
        QObject::connect(&ping, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&ping, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
        ping.start(QStringLiteral("ping"), arguments);
        // ping keeps its own deadline; two seconds more are for starting and reporting.
        if (ping.state() != QProcess::NotRunning)
            runEventsFor(loop, milliseconds(timeoutSeconds) + 2000);
        if (ping.state() != QProcess::NotRunning) {
            ping.kill();
            ping.waitForFinished(1000);
        }
        return QString::fromLocal8Bit(ping.readAll());
    };
}
