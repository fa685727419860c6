#include "servers/OneClientServer.h"

#include "connection/SocketErrorMap.h"
#include "platform/DescriptorListener.h"

#include <QDebug>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTimer>

#include <algorithm>
#include <utility>

#include <unistd.h>

namespace {

// The IPv4-mapped form is the IPv4 address; a scope names no other machine.
QHostAddress plainAddress(QHostAddress address)
{
    bool v4 = false;
    const quint32 ipv4 = address.toIPv4Address(&v4);
    if (v4)
        return QHostAddress(ipv4);
    address.setScopeId(QString());
    return address;
}

} // namespace

OneClientServer::OneClientServer(QObject *parent)
    : QObject(parent)
    , mServer(
          new Platform::DescriptorListener(this, [this](qintptr descriptor) { adopt(descriptor); }))
    , mDeadline(new QTimer(this))
    , mRefusalMinute(new QTimer(this))
    , mRelay(new QTimer(this))
    , mWaiting(mServer, maxWaiting)
{
    mClock.start();
    mDeadline->setSingleShot(true);
    connect(mDeadline, &QTimer::timeout, this, &OneClientServer::onDeadline);
    mRefusalMinute->setSingleShot(true);
    connect(mRefusalMinute, &QTimer::timeout, this, &OneClientServer::onRefusalMinuteOver);
    mRelay->setSingleShot(true);
    connect(mRelay, &QTimer::timeout, this, &OneClientServer::passOnReports);
    connect(mServer, &QTcpServer::newConnection, this, &OneClientServer::acceptConnections);
}

OneClientServer::~OneClientServer()
{
    close();
}

bool OneClientServer::listen(int port, bool allInterfaces)
{
    // Already listening there: the connected client, if any, is kept.
    if (mServer->isListening() && port == mPort && allInterfaces == mAllInterfaces)
        return true;
    close();
    mPort = port;
    mAllInterfaces = allInterfaces;
    if (port < 1 || port > 65535) {
        fail(InvalidPort);
        return false;
    }
    const QHostAddress address = allInterfaces ? QHostAddress::Any : QHostAddress::LocalHost;
    if (!mServer->listen(address, quint16(port))) {
        fail(socketErrorCode(mServer->serverError()));
        return false;
    }
    mLastError = NoError;
    return true;
}

void OneClientServer::close()
{
    mServer->close();
    mDeadline->stop();
    logCountedRefusals(mRefusals.takeAll());
    mRefusalMinute->stop();
    if (mClient)
        releaseClient();
    mWaiting.clear([this](const Waiting::Entry &waiting) {
        if (waiting.client) {
            waiting.client->disconnect(this);
            waiting.client->abort();
            waiting.client->deleteLater();
        }
    });
}

void OneClientServer::disconnectClient()
{
    if (!mClient)
        return;
    releaseClient();
    serveNext();
}

void OneClientServer::setDeadline(int ms)
{
    mDeadlineMs = qMax(0, ms);
    armDeadline();
}

void OneClientServer::restartDeadline()
{
    if (!mClient)
        return;
    mClientSince = now();
    armDeadline();
}

void OneClientServer::releaseClient()
{
    Platform::TcpConnection *client = mClient;
    mClient = nullptr;
    mReports = 0;
    mRelay->stop();
    client->disconnect(this);
    client->abort();
    client->deleteLater();
}

void OneClientServer::serveNext()
{
    if (!mServer->isListening())
        return;
    acceptConnections();
}

bool OneClientServer::isListening() const
{
    return mServer->isListening();
}

// Until its end has been reported: a connection that has just closed is still the client's.
bool OneClientServer::isConnected() const
{
    return !mClient.isNull();
}

// Connections are taken as they come, each with the time it came, and wait their turn here. One
// that leaves while it waits is dropped; one that has only finished sending waits with its request.
void OneClientServer::adopt(qintptr descriptor)
{
    // On the loopback address alone, every connection's own end is that address and the port.
    auto *connection =
        mAllInterfaces
            ? new Platform::TcpConnection(descriptor, this)
            : new Platform::TcpConnection(
                  descriptor, {QHostAddress(QHostAddress::LocalHost), quint16(mPort)}, this);
    if (!fromAllowedUser(*connection)) {
        delete connection;
        return;
    }
    connection->setReadBufferSize(waitingBufferBytes);
    connect(connection, &Platform::TcpConnection::closed, this, &OneClientServer::dropWaiting);
    connect(connection, &Platform::TcpConnection::peerFinished, this,
            &OneClientServer::dropWaiting);
    mWaiting.add(connection, now());
}

void OneClientServer::acceptConnections()
{
    takeNextClient();
    mWaiting.settle();
}

// The kernel names the owner of the peer's socket when it is on this machine. The machine's
// addresses are read only for a peer whose owner it does not name, and then afresh: they change.
bool OneClientServer::fromAllowedUser(const Platform::TcpConnection &connection)
{
    const Platform::TcpEnd &peer = connection.peer();
    const Platform::TcpEnd &ours = connection.local();
    if (peer.address.isNull())
        return false; // reset before it was taken: nobody is there
    const std::optional<uint> owner = mOwners.peerOwner(peer, ours);
    const bool onThisMachine =
        owner || !mAllInterfaces || isThisMachine(peer.address, QNetworkInterface::allAddresses());
    static const uint user = uint(::getuid());
    if (allowsPeer(owner, user, onThisMachine, mAllInterfaces))
        return true;
    const QString who = owner ? QStringLiteral("user %1").arg(*owner)
                              : QStringLiteral("an owner that could not be found");
    logRefusal(peer, who);
    return false;
}

// A peer of this machine whose owner is not named has closed or reset already (a closed socket
// waits out its time listed as root's, with no inode): it may have been anyone's.
bool OneClientServer::allowsPeer(std::optional<uint> owner, uint user, bool peerOnThisMachine,
                                 bool allInterfaces)
{
    if (owner)
        return *owner == user || *owner == 0;
    return allInterfaces && !peerOnThisMachine;
}

bool OneClientServer::isThisMachine(const QHostAddress &peer,
                                    const QList<QHostAddress> &interfaceAddresses)
{
    const QHostAddress address = plainAddress(peer);
    if (address.isLoopback())
        return true;
    return std::any_of(interfaceAddresses.cbegin(), interfaceAddresses.cend(),
                       [&address](const QHostAddress &ours) {
                           return plainAddress(ours).isEqual(address,
                                                             QHostAddress::StrictConversion);
                       });
}

// A user's refusals after the first are counted, not logged one by one: another user must not
// grow the log at will.
void OneClientServer::logRefusal(const Platform::TcpEnd &peer, const QString &who)
{
    if (mRefusals.refused(who, now()))
        qWarning().noquote() << QStringLiteral("Port %1: refused the connection from %2 port %3 of "
                                               "%4: only the user who runs Brenvale is served.")
                                    .arg(mPort)
                                    .arg(peer.address.toString())
                                    .arg(peer.port)
                                    .arg(who);
    armRefusalMinute();
}

void OneClientServer::logCountedRefusals(const QList<RefusalLog::Count> &counts)
{
    for (const RefusalLog::Count &count : counts)
        qWarning().noquote() << QStringLiteral("Port %1: refused %2 more connections of %3 since "
                                               "the last line about them: only the user who runs "
                                               "Brenvale is served.")
                                    .arg(mPort)
                                    .arg(count.refusals)
                                    .arg(count.who);
}

void OneClientServer::onRefusalMinuteOver()
{
    logCountedRefusals(mRefusals.due(now()));
    armRefusalMinute();
}

void OneClientServer::armRefusalMinute()
{
    const std::optional<qint64> due = mRefusals.nextDue();
    if (!due)
        mRefusalMinute->stop();
    else if (!mRefusalMinute->isActive())
        mRefusalMinute->start(int(qMax<qint64>(0, *due - now())));
}

// A waiting client that reset or closed before its turn is dropped without a word: taking it
// would stop the server for good.
void OneClientServer::takeNextClient()
{
    if (mClient)
        return;
    mWaiting.serveNext([this](const Waiting::Entry &next) {
        if (!next.client)
            return false;
        next.client->disconnect(this);
        if (!next.client->isOpen()) {
            next.client->deleteLater();
            return false;
        }
        mClient = next.client;
        mClientSince = next.since;
        return true;
    });
    if (!mClient)
        return;
    // Bytes the client sends while its answers are not taken stay in the system's buffers.
    mClient->setReadBufferSize(readBufferBytes);
    followClient();
    emit clientConnected();
    // What it sent while it waited is looked at before its deadline, which may be past; so is
    // its end of sending.
    if (mClient && mClient->bytesAvailable() > 0)
        emit dataAvailable();
    if (mClient && mClient->peerHasFinished())
        emit clientFinished();
    armDeadline();
}

// The client's reports reach the owner from the event loop, never from inside the connection's
// own handling: the owner's work may run the event loop, and the connection may end meanwhile; it
// is then deleted from the event loop, which must not find it still emitting. They go through a
// timer of no delay, which costs no wake-up of the event loop, and only to the client that made
// them: a client let go takes its reports with it.
void OneClientServer::followClient()
{
    using Platform::TcpConnection;
    const auto report = [this](Report what) {
        return [this, what] {
            mReports |= what;
            if (!mRelay->isActive())
                mRelay->start(0);
        };
    };
    connect(mClient, &TcpConnection::readyRead, this, report(Data));
    connect(mClient, &TcpConnection::peerFinished, this, report(Finished));
    connect(mClient, &TcpConnection::bytesWritten, this, report(Written));
    connect(mClient, &TcpConnection::closed, this, report(Gone));
}

// In the order they came about: what the client sent, its end of sending, its end. A handler may
// let the client go, or run the event loop and take later reports itself. What a handler's own
// call brought about (the end after the owner's close) is passed on in the same turn.
void OneClientServer::passOnReports()
{
    const QPointer<Platform::TcpConnection> client = mClient;
    const auto ours = [this, &client] { return client && client == mClient; };
    while (mReports != 0 && ours()) {
        const int reports = std::exchange(mReports, 0);
        if (reports & Data)
            emit dataAvailable();
        if ((reports & Finished) && ours())
            emit clientFinished();
        if ((reports & Written) && ours())
            emit bytesWritten();
        if ((reports & Gone) && ours())
            onClientGone();
    }
    if (mReports == 0)
        mRelay->stop();
}

void OneClientServer::dropWaiting()
{
    mWaiting.removeIf(
        [](const Waiting::Entry &waiting) {
            return !waiting.client || !waiting.client->isOpen() ||
                   (waiting.client->peerHasFinished() && waiting.client->bytesAvailable() == 0);
        },
        [](const Waiting::Entry &waiting) {
            if (waiting.client)
                waiting.client->deleteLater();
        });
}

void OneClientServer::onClientGone()
{
    if (!mClient)
        return;
    const QAbstractSocket::SocketError reason = mClient->error();
    releaseClient();
    // A peer that closes its end, or a connection closed once the peer had finished, is the
    // normal way for a session to end.
    const bool closed = reason == QAbstractSocket::RemoteHostClosedError ||
                        reason == QAbstractSocket::UnknownSocketError;
    mLastError = closed ? int(ClosedRemotely) : socketErrorCode(reason);
    emit clientGone(mLastError);
    serveNext();
}

// The client's deadline comes once. Its time ran while it waited its turn: one taken late
// whose request was not already in has none left, so slow clients that came first hold the
// server no longer than their own deadline.
void OneClientServer::onDeadline()
{
    if (!mClient || mClientSince < 0 || now() - mClientSince < mDeadlineMs) {
        armDeadline();
        return;
    }
    mClientSince = -1;
    emit deadlinePassed();
}

void OneClientServer::armDeadline()
{
    if (mDeadlineMs <= 0 || !mClient || mClientSince < 0) {
        mDeadline->stop();
        return;
    }
    mDeadline->start(int(qMax<qint64>(0, mClientSince + mDeadlineMs - now())));
}

void OneClientServer::fail(int code)
{
    mLastError = code;
    emit error(code);
}
