/*
 * Holds a sender back by leaving its bytes unread: small buffers on this side keep the data in the
 * system until TCP flow control stops the sender. release() lifts the limits and takes what is
 * waiting, and from then on readyRead adds the rest to m_received. Both waits keep the event loop
 * running, which these signals need.
 */
#include "HoldingPeer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <sys/socket.h>

HoldingPeer::HoldingPeer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    // Listening comes first because the socket descriptor used below exists only afterwards.
    m_server->listen(QHostAddress::LocalHost, 0);
    // A small receive window: the sender's side fills soon, not after megabytes of buffers.
    const int small = 16 * 1024;
    ::setsockopt(int(m_server->socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            // Further clients are cut off while one is held, so their bytes do not mix.
            if (m_client) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            m_client = socket;
            // One byte read ahead at most: the rest stays in the system's buffers.
            socket->setReadBufferSize(1);
            connect(socket, &QTcpSocket::readyRead, this, [this] {
                if (m_released)
                    m_received += m_client->readAll();
            });
        }
    });
}

HoldingPeer::~HoldingPeer() = default;

quint16 HoldingPeer::port() const
{
    return m_server->serverPort();
}

bool HoldingPeer::waitForClient(int timeoutMs)
{
    return QTest::qWaitFor([this] { return !m_client.isNull(); }, timeoutMs);
}

void HoldingPeer::release()
{
    // Set before the client check, so that a client connecting after release is read as its data
    // arrives.
    m_released = true;
    if (!m_client)
        return;
    const int large = 4 * 1024 * 1024;
    ::setsockopt(int(m_client->socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &large, sizeof large);
    // Zero means no limit on the read buffer.
    m_client->setReadBufferSize(0);
    // Bytes that arrived earlier may bring no further readyRead, so they are taken here.
    m_received += m_client->readAll();
}

bool HoldingPeer::waitForBytes(qint64 count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return m_received.size() >= count; }, timeoutMs);
}
