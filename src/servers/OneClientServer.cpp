#include "servers/OneClientServer.h"

#include "connection/SocketErrorMap.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

OneClientServer::OneClientServer(QObject *parent)
    : QObject(parent)
    , mServer(new QTcpServer(this))
{
    connect(mServer, &QTcpServer::newConnection, this, &OneClientServer::takeNextClient);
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
    if (mClient)
        releaseClient();
}

void OneClientServer::disconnectClient()
{
    if (!mClient)
        return;
    releaseClient();
    serveNext();
}

void OneClientServer::releaseClient()
{
    QTcpSocket *client = mClient;
    mClient = nullptr;
    client->disconnect(this);
    client->abort();
    client->deleteLater();
}

void OneClientServer::serveNext()
{
    if (!mServer->isListening())
        return;
    mServer->resumeAccepting();
    takeNextClient();
}

bool OneClientServer::isListening() const
{
    return mServer->isListening();
}

bool OneClientServer::isConnected() const
{
    return mClient && mClient->state() == QAbstractSocket::ConnectedState;
}

// A waiting client that reset or closed before its turn is dropped without a word: its
// disconnected signal has already gone, so taking it would stop the server for good.
void OneClientServer::takeNextClient()
{
    if (mClient)
        return;
    while (!mClient && mServer->hasPendingConnections()) {
        QTcpSocket *next = mServer->nextPendingConnection();
        if (next->state() == QAbstractSocket::ConnectedState)
            mClient = next;
        else
            next->deleteLater();
    }
    if (!mClient)
        return;
    mServer->pauseAccepting();
    // Bytes the client sends while its answers are not taken stay in the system's buffers.
    mClient->setReadBufferSize(readBufferBytes);
    connect(mClient, &QTcpSocket::readyRead, this, &OneClientServer::dataAvailable);
    connect(mClient, &QTcpSocket::disconnected, this, &OneClientServer::onClientGone);
    connect(mClient, &QTcpSocket::bytesWritten, this, &OneClientServer::bytesWritten);
    emit clientConnected();
    if (mClient && mClient->bytesAvailable() > 0)
        emit dataAvailable();
}

void OneClientServer::onClientGone()
{
    if (!mClient)
        return;
    const QAbstractSocket::SocketError reason = mClient->error();
    releaseClient();
    // A peer that closes its end is the normal way for a session to end.
    const bool closed = reason == QAbstractSocket::RemoteHostClosedError ||
                        reason == QAbstractSocket::UnknownSocketError;
    mLastError = closed ? int(ClosedRemotely) : socketErrorCode(reason);
    emit clientGone(mLastError);
    serveNext();
}

void OneClientServer::fail(int code)
{
    mLastError = code;
    emit error(code);
}
