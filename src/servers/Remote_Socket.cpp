#include "servers/Remote_Socket.h"

#include "servers/OPCodes.h"
#include "servers/OneClientServer.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTcpSocket>
#include <QTimer>

namespace {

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
        if (mReader.timedOut(nowMs()) && IsConnected())
            SendTimeout();
        armTimer();
    });
    connect(mServer, &OneClientServer::dataAvailable, this, &Remote_Socket::onData);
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
}

void Remote_Socket::Write(const Remote_Packet &packet)
{
    if (QTcpSocket *client = mServer->client())
        client->write(packet.frame());
}

void Remote_Socket::Poll()
{
    if (QTcpSocket *client = mServer->client(); client && client->bytesAvailable() > 0)
        onData();
}

void Remote_Socket::onData()
{
    QTcpSocket *client = mServer->client();
    if (!client)
        return;
    emit DataAvailable();
    mWaiting += mReader.feed(client->readAll(), nowMs());
    armTimer();
    if (mDelivering)
        return;
    mDelivering = true;
    while (!mWaiting.isEmpty() && mServer->client() == client)
        emit PacketAvailable(mWaiting.takeFirst());
    mDelivering = false;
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
