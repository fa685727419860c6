#include "platform/TcpConnection.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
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

TcpConnection::TcpConnection(qintptr descriptor, QObject *parent)
    : QObject(parent)
    , mFd(int(descriptor))
{
    ::fcntl(mFd, F_SETFD, ::fcntl(mFd, F_GETFD) | FD_CLOEXEC);
    ::fcntl(mFd, F_SETFL, ::fcntl(mFd, F_GETFL) | O_NONBLOCK);
    mPeer = endOf(mFd, ::getpeername);
    mLocal = endOf(mFd, ::getsockname);
    mReader = new QSocketNotifier(mFd, QSocketNotifier::Read, this);
    connect(mReader, &QSocketNotifier::activated, this, &TcpConnection::onReadable);
    mWriter = new QSocketNotifier(mFd, QSocketNotifier::Write, this);
    mWriter->setEnabled(false);
    connect(mWriter, &QSocketNotifier::activated, this, &TcpConnection::onWritable);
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

void TcpConnection::write(const QByteArray &bytes)
{
    if (!isOpen() || mClosing || bytes.isEmpty())
        return;
    mToSend += bytes;
    mWriter->setEnabled(true);
}

// The close waits for the system to take what was written; the peer's answer to it is not
// awaited.
void TcpConnection::closeWhenWritten()
{
    if (!isOpen() || mClosing)
        return;
    mClosing = true;
    updateReading();
    if (!mToSend.isEmpty())
        return;
    shut();
    QTimer::singleShot(0, this, &TcpConnection::closed);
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
    const qsizetype had = mReceived.size();
    mReceived.resize(had + room);
    const ssize_t got = ::recv(mFd, mReceived.data() + had, size_t(room), 0);
    const int error = errno;
    mReceived.resize(had + qMax<ssize_t>(0, got));
    if (got > 0) {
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
    const ssize_t sent = ::send(mFd, mToSend.constData(), size_t(mToSend.size()), MSG_NOSIGNAL);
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
    mWriter->setEnabled(false);
    ::close(mFd);
    mFd = -1;
}

} // namespace Platform
