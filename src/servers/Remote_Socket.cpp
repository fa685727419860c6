#include "servers/Remote_Socket.h"

#include "servers/OPCodes.h"
#include "servers/OneClientServer.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTimer>

namespace {

// Requests are read no further while this many bytes of answers wait for the client to take
// them: a client that sends without reading holds up only itself.
constexpr qint64 answerBacklogBytes = 256 * 1024;
// Requests are read this many bytes at a time, so that packets waiting stay few.
constexpr qint64 readChunkBytes = 16 * 1024;
// Requests are answered for this long at most before the event loop runs again.
constexpr qint64 batchMs = 5;
// A request that must wait looks again this often.
constexpr int holdRetryMs = 10;

qint64 nowMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

} // namespace

Remote_Socket::Remote_Socket(QObject *parent)
    : QObject(parent)
    , mServer(new OneClientServer(this))
    , mPacketTimer(new QTimer(this))
{
    mPacketTimer->setSingleShot(true);
    mPacketTimer->setTimerType(Qt::PreciseTimer);
    connect(mPacketTimer, &QTimer::timeout, this, [this] {
        // Bytes held back while answers wait are no late frame.
        if (holdingBack()) {
            mPacketTimer->start(mReader.PacketTimeout());
            return;
        }
        if (mReader.timedOut(nowMs()) && IsConnected())
            SendTimeout();
        armTimer();
        closeIfDone();
    });
    mMore = new QTimer(this);
    mMore->setSingleShot(true);
    connect(mMore, &QTimer::timeout, this, &Remote_Socket::pump);
    connect(mServer, &OneClientServer::dataAvailable, this, &Remote_Socket::onData);
    connect(mServer, &OneClientServer::clientFinished, this, &Remote_Socket::pump);
    connect(mServer, &OneClientServer::bytesWritten, this, [this] {
        if (Platform::TcpConnection *client = mServer->client();
            client && client->bytesToWrite() < answerBacklogBytes / 2)
            pump();
    });
    connect(mServer, &OneClientServer::clientConnected, this, [this] {
        mReader.ResetSocket();
        emit ConnectionChanged(true);
    });
    const auto raise = [this](int code) { emit Error(code, GetSocketError(code)); };
    connect(mServer, &OneClientServer::clientGone, this, [this, raise](int code) {
        forgetClient();
        emit ConnectionChanged(false);
        raise(code);
    });
    connect(mServer, &OneClientServer::error, this, raise);
}

Remote_Socket::~Remote_Socket() = default;

bool Remote_Socket::Listen(int port, bool allInterfaces)
{
    return mServer->listen(port, allInterfaces);
}

void Remote_Socket::Close()
{
    const bool was = IsConnected();
    forgetClient();
    mServer->close();
    if (was)
        emit ConnectionChanged(false);
}

// A client waiting in the backlog may be taken at once.
void Remote_Socket::Disconnect()
{
    const bool was = IsConnected();
    forgetClient();
    mServer->disconnectClient();
    if (was && !IsConnected())
        emit ConnectionChanged(false);
}

bool Remote_Socket::IsConnected() const
{
    return mServer->isConnected();
}

int Remote_Socket::Port() const
{
    return mServer->port();
}

int Remote_Socket::LastErrorCode() const
{
    return mServer->lastErrorCode();
}

// What a client left half-done does not reach the next one.
void Remote_Socket::forgetClient()
{
    mReader.ResetSocket();
    mWaiting.clear();
    mPacketTimer->stop();
    mMore->stop();
}

void Remote_Socket::Write(const Remote_Packet &packet)
{
    if (Platform::TcpConnection *client = mServer->client())
        client->write(packet.frame());
}

void Remote_Socket::Poll()
{
    if (Platform::TcpConnection *client = mServer->client(); client && client->bytesAvailable() > 0)
        onData();
}

void Remote_Socket::onData()
{
    if (!mServer->client())
        return;
    emit DataAvailable();
    pump();
}

bool Remote_Socket::holdingBack() const
{
    const Platform::TcpConnection *client = mServer->client();
    return client && (!mWaiting.isEmpty() || client->bytesAvailable() > 0);
}

// Answers requests in order for a short while, then lets the event loop run. Reading stops
// while the client leaves its answers untaken; taking them (bytesWritten) starts it again. It
// stops too while the next request must wait (a write while the send queues are full).
void Remote_Socket::pump()
{
    Platform::TcpConnection *client = mServer->client();
    if (!client || mDelivering)
        return;
    mDelivering = true;
    QElapsedTimer batch;
    batch.start();
    while (mServer->client() == client && client->bytesToWrite() <= answerBacklogBytes) {
        if (mWaiting.isEmpty()) {
            const QByteArray bytes = client->read(readChunkBytes);
            if (bytes.isEmpty())
                break;
            mWaiting += mReader.feed(bytes, nowMs());
            continue;
        }
        if (batch.elapsed() >= batchMs) {
            mMore->start(0);
            break;
        }
        if (mHold && mHold(mWaiting.first())) {
            mMore->start(holdRetryMs);
            break;
        }
        emit PacketAvailable(mWaiting.takeFirst());
    }
    mDelivering = false;
    if (mServer->client() != client)
        return;
    armTimer();
    closeIfDone();
}

// A client that has finished sending has its requests answered, a frame it left incomplete
// included (with the time-out acknowledgement, when its time is up); then its connection ends.
void Remote_Socket::closeIfDone()
{
    Platform::TcpConnection *client = mServer->client();
    if (client && client->peerHasFinished() && !mDelivering && mWaiting.isEmpty() &&
        client->bytesAvailable() == 0 && mReader.deadline() < 0)
        client->closeWhenWritten();
}

// The timer wakes at the deadline of the frame in progress, and sleeps without one.
void Remote_Socket::armTimer()
{
    const qint64 deadline = mReader.deadline();
    if (deadline < 0) {
        mPacketTimer->stop();
        return;
    }
    mPacketTimer->start(int(qMax<qint64>(0, deadline - nowMs())));
}

void Remote_Socket::SendTimeout()
{
    Remote_Packet packet;
    packet.OPCode = OPCodes::ACK_TIMEOUT;
    Write(packet);
}

QString Remote_Socket::GetSocketError(int code)
{
    static const QHash<int, QString> texts = {{0, "No Error"},
                                              {1, "Download file could not be created"},
                                              {100, "Error opening Driver"},
                                              {101, "Error Opening Connection"},
                                              {102, "Conn. closed remotely"},
                                              {103, "Domain of Address not found"},
                                              {104, "Connection dropped"},
                                              {105, "Port already in use"},
                                              {106, "Invalid state"},
                                              {107, "Invalid Port"},
                                              {108, "Out of memory"}};
    return texts.value(code, QStringLiteral("Unknown Network Error ") + QString::number(code));
}
