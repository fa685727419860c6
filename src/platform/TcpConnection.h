#pragma once

#include "platform/SocketOwner.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>

class QSocketNotifier;

namespace Platform {

// A TCP connection that one of our servers took, on its own descriptor. QTcpSocket ends the whole
// connection as soon as the peer has finished sending; this one goes on sending after such a
// half-close, so that a client that shuts down its sending side after its requests still gets
// its answers. What it reads ahead of its owner is bounded; the rest waits in the system.
class TcpConnection : public QObject
{
    Q_OBJECT

public:
    // Takes a connected descriptor, close-on-exec already (as QTcpServer accepts them); it is
    // closed when the connection ends.
    explicit TcpConnection(qintptr descriptor, QObject *parent = nullptr);
    // The same, from a listener on one address, which knows the local end without asking.
    TcpConnection(qintptr descriptor, const TcpEnd &local, QObject *parent = nullptr);
    ~TcpConnection() override;
    TcpConnection(const TcpConnection &) = delete;
    TcpConnection &operator=(const TcpConnection &) = delete;

    // Null ends for a connection the peer reset before it was taken.
    const TcpEnd &peer() const { return mPeer; }
    const TcpEnd &local() const { return mLocal; }
    // Open until it has ended, been reset or failed.
    bool isOpen() const { return mFd >= 0; }
    // The peer has finished sending: what it sent is all read.
    bool peerHasFinished() const { return mPeerFinished; }
    QAbstractSocket::SocketError error() const { return mError; }

    void setReadBufferSize(qint64 bytes);
    qint64 bytesAvailable() const { return mReceived.size(); }
    QByteArray read(qint64 maxBytes);
    QByteArray readAll() { return read(mReceived.size()); }

    // Sends at once what the system takes; the rest goes as there is room, bytesWritten() then.
    void write(const QByteArray &bytes);
    qint64 bytesToWrite() const { return mToSend.size(); }
    // Ends the connection once everything written has gone; closed() follows (at once when
    // nothing waits to be sent).
    void closeWhenWritten();
    // Ends the connection at once, dropping what waits to be sent; no signal follows.
    void abort();

signals:
    void readyRead();
    void bytesWritten(qint64 bytes);
    void peerFinished();
    // The connection has ended: by closeWhenWritten(), or reset or failed (see error()).
    void closed();

private:
    void onReadable();
    void onWritable();
    void waitForRoom();
    void updateReading();
    void fail(int error);
    void shut();

    int mFd = -1;
    TcpEnd mPeer;
    TcpEnd mLocal;
    QSocketNotifier *mReader = nullptr;
    QSocketNotifier *mWriter = nullptr;
    QByteArray mReceived;
    QByteArray mToSend;
    qint64 mReadLimit = 64 * 1024;
    bool mPeerFinished = false;
    bool mClosing = false;
    QAbstractSocket::SocketError mError = QAbstractSocket::UnknownSocketError;
};

} // namespace Platform
