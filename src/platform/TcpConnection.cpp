#include "platform/TcpConnection.h"

#include <QPointer>
#include <QSocketNotifier>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// One read takes at most this much, so that a fast peer does not hold the event loop.
constexpr qint64 readChunkBytes = 64 * 1024;

Platform::TcpEnd endOf(int fd, int (*name)(int, sockaddr *, socklen_t *))
{
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (name(fd, reinterpret_cast<sockaddr *>(&address), &size) != 0)
        return {};
    QHostAddress host(reinterpret_cast<const sockaddr *>(&address));
    const quint16 port = address.ss_family == AF_INET6
                             ? ntohs(reinterpret_cast<const sockaddr_in6 &>(address).sin6_port)
                             : ntohs(reinterpret_cast<const sockaddr_in &>(address).sin_port);
    return {host, port};
}

QAbstractSocket::SocketError errorOf(int error)
{
    switch (error) {
    case ECONNRESET:
    case EPIPE:
        return QAbstractSocket::RemoteHostClosedError;
    case ETIMEDOUT:
        return QAbstractSocket::SocketTimeoutError;
    case ENOMEM:
    case ENOBUFS:
        return QAbstractSocket::SocketResourceError;
    default:
        return QAbstractSocket::NetworkError;
    }
}

bool tryAgain(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

} // namespace

namespace Platform {

// The descriptor stays blocking: every call on it says MSG_DONTWAIT, which spares the calls that
// would make it non-blocking. The writer is made when something has to wait for room.
TcpConnection::TcpConnection(qintptr descriptor, QObject *parent)
    : TcpConnection(descriptor, endOf(int(descriptor), ::getsockname), parent)
{}

TcpConnection::TcpConnection(qintptr descriptor, const TcpEnd &local, QObject *parent)
    : QObject(parent)
    , mFd(int(descriptor))
    , mLocal(local)
{
    mPeer = endOf(mFd, ::getpeername);
    mReader = new QSocketNotifier(mFd, QSocketNotifier::Read, this);
    connect(mReader, &QSocketNotifier::activated, this, &TcpConnection::onReadable);
}

TcpConnection::~TcpConnection()
{
    shut();
}

void TcpConnection::setReadBufferSize(qint64 bytes)
{
    mReadLimit = qMax<qint64>(1, bytes);
    updateReading();
}

QByteArray TcpConnection::read(qint64 maxBytes)
{
    const QByteArray taken = mReceived.left(qMax<qint64>(0, maxBytes));
    mReceived.remove(0, taken.size());
    updateReading();
    return taken;
}

// What the socket takes goes at once; only the rest waits for room. A failure is left to the
// writer, so that closed() comes from the event loop and not from inside the owner's call.
void TcpConnection::write(const QByteArray &bytes)
{
    if (!isOpen() || mClosing || bytes.isEmpty())
        return;
    if (!mToSend.isEmpty()) {
        mToSend += bytes;
        return;
    }
    const ssize_t sent =
        ::send(mFd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent == bytes.size())
        return;
    mToSend = bytes.mid(qMax<ssize_t>(0, sent));
    waitForRoom();
}

// The close waits for the system to take what was written; the peer's answer to it is not
// awaited. With nothing left to send, closed() comes at once.
void TcpConnection::closeWhenWritten()
{
    if (!isOpen() || mClosing)
        return;
    mClosing = true;
    updateReading();
    if (!mToSend.isEmpty())
        return;
    shut();
    emit closed();
}

void TcpConnection::abort()
{
    mToSend.clear();
    shut();
}

// The peer's end of sending comes as a read of nothing; the connection stays open for sending.
void TcpConnection::onReadable()
{
    const qint64 room = qMin(readChunkBytes, mReadLimit - mReceived.size());
    if (room <= 0 || !isOpen()) {
        updateReading();
        return;
    }
    char buffer[readChunkBytes];
    const ssize_t got = ::recv(mFd, buffer, size_t(room), MSG_DONTWAIT);
    const int error = errno;
    if (got > 0) {
        mReceived.append(buffer, got);
        updateReading();
        emit readyRead();
    } else if (got == 0) {
        mPeerFinished = true;
        updateReading();
        emit peerFinished();
    } else if (!tryAgain(error)) {
        fail(error);
    }
}

void TcpConnection::onWritable()
{
    if (!isOpen())
        return;
    const ssize_t sent =
        ::send(mFd, mToSend.constData(), size_t(mToSend.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0) {
        if (!tryAgain(errno))
            fail(errno);
        return;
    }
    mToSend.remove(0, sent);
    const bool done = mToSend.isEmpty() && mClosing;
    if (mToSend.isEmpty())
        mWriter->setEnabled(false);
    if (done)
        shut();
    // A handler may end this connection: nothing of it is touched after one ran but the guard.
    const QPointer<TcpConnection> alive(this);
    emit bytesWritten(sent);
    if (alive && done)
        emit closed();
}

void TcpConnection::waitForRoom()
{
    if (!mWriter) {
        mWriter = new QSocketNotifier(mFd, QSocketNotifier::Write, this);
        connect(mWriter, &QSocketNotifier::activated, this, &TcpConnection::onWritable);
    }
    mWriter->setEnabled(true);
}

// Read only while the owner has room for it and the peer may still send.
void TcpConnection::updateReading()
{
    if (mReader)
        mReader->setEnabled(isOpen() && !mPeerFinished && !mClosing &&
                            mReceived.size() < mReadLimit);
}

void TcpConnection::fail(int error)
{
    mError = errorOf(error);
    mToSend.clear();
    shut();
    emit closed();
}

void TcpConnection::shut()
{
    if (mFd < 0)
        return;
    mReader->setEnabled(false);
    if (mWriter)
        mWriter->setEnabled(false);
    ::close(mFd);
    mFd = -1;
}

} // namespace Platform
