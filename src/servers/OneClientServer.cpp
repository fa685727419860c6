#include "servers/OneClientServer.h"

#include "connection/SocketErrorMap.h"

#include <QDebug>
#include <QHostAddress>
#include <QTcpServer>
#include <QTimer>

#include <functional>

#include <unistd.h>

namespace {

bool isLoopback(const QHostAddress &address)
{
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    return mapped ? QHostAddress(v4).isLoopback() : address.isLoopback();
}

// Hands each new connection over as its descriptor: the server's connections are its own, which
// go on sending after the peer has finished, as QTcpServer's sockets do not.
class DescriptorListener : public QTcpServer
{
public:
    DescriptorListener(QObject *parent, std::function<void(qintptr)> take)
        : QTcpServer(parent)
        , mTake(std::move(take))
    {}

protected:
    void incomingConnection(qintptr descriptor) override { mTake(descriptor); }

private:
    std::function<void(qintptr)> mTake;
};

} // namespace

OneClientServer::OneClientServer(QObject *parent)
    : QObject(parent)
    , mServer(new DescriptorListener(this, [this](qintptr descriptor) { adopt(descriptor); }))
    , mDeadline(new QTimer(this))
    , mRefusalMinute(new QTimer(this))
    , mWaiting(mServer, maxWaiting)
{
    mClock.start();
    mDeadline->setSingleShot(true);
    connect(mDeadline, &QTimer::timeout, this, &OneClientServer::onDeadline);
    mRefusalMinute->setSingleShot(true);
    connect(mRefusalMinute, &QTimer::timeout, this, &OneClientServer::onRefusalMinuteOver);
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
    auto *next = new Platform::TcpConnection(descriptor, this);
    if (!fromAllowedUser(*next)) {
        delete next;
        return;
    }
    next->setReadBufferSize(waitingBufferBytes);
    connect(next, &Platform::TcpConnection::closed, this, &OneClientServer::dropWaiting);
    connect(next, &Platform::TcpConnection::peerFinished, this, &OneClientServer::dropWaiting);
    mWaiting.add(next, now());
}

void OneClientServer::acceptConnections()
{
    takeNextClient();
    mWaiting.settle();
}

// The kernel names the owner of the peer's socket when it is on this machine.
bool OneClientServer::fromAllowedUser(const Platform::TcpConnection &connection)
{
    const Platform::TcpEnd &peer = connection.peer();
    const Platform::TcpEnd &ours = connection.local();
    if (peer.address.isNull())
        return false; // reset before it was taken: nobody is there
    const std::optional<uint> owner = mOwners.peerOwner(peer, ours);
    if (owner && (*owner == uint(::getuid()) || *owner == 0))
        return true;
    // No socket of this machine has that end: another host, which only a server on every
    // interface takes (a loopback peer that is not listed has closed already).
    if (!owner && mAllInterfaces && !isLoopback(peer.address))
        return true;
    const QString who = owner ? QStringLiteral("user %1").arg(*owner)
                              : QStringLiteral("an owner that could not be found");
    logRefusal(peer, who);
    return false;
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

// Queued: the owner's work may run the event loop, and the connection may end meanwhile; it is
// then deleted from the event loop, which must not find it still emitting. A signal that comes
// after its connection was let go is for nobody.
void OneClientServer::followClient()
{
    using Platform::TcpConnection;
    const QPointer<TcpConnection> client = mClient;
    const auto ours = [this, client] { return client && client == mClient; };
    const auto relay = [this, client, ours](auto signal, auto handler) {
        connect(
            client, signal, this,
            [ours, handler] {
                if (ours())
                    handler();
            },
            Qt::QueuedConnection);
    };
    relay(&TcpConnection::readyRead, [this] { emit dataAvailable(); });
    relay(&TcpConnection::peerFinished, [this] { emit clientFinished(); });
    relay(&TcpConnection::bytesWritten, [this] { emit bytesWritten(); });
    relay(&TcpConnection::closed, [this] { onClientGone(); });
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
