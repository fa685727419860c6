/*
 * Accepts clients on a port the kernel picks and gathers the bytes from all of them in one
 * m_received. m_client follows the newest client, and sendToClient() and dropClient() act on that
 * one alone.
 */
#include "LoopbackServer.h"

#include "TestHelpers.h"

#include <QTcpServer>
#include <QTcpSocket>

LoopbackServer::LoopbackServer(bool echo, QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
    , m_echo(echo)
{
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            ++m_accepted;
            m_client = socket;
            // The lambda holds its own socket, so an echo goes back to its sender even after a
            // newer client has taken over m_client.
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                const QByteArray data = socket->readAll();
                m_received += data;
                if (m_echo)
                    socket->write(data);
            });
        }
    });
}

LoopbackServer::~LoopbackServer() = default;

quint16 LoopbackServer::port() const
{
    return m_server->serverPort();
}

bool LoopbackServer::waitForClient(int timeoutMs)
{
    return pumpUntil([this] { return !m_client.isNull(); }, timeoutMs, 10);
}

bool LoopbackServer::waitForBytes(qint64 count, int timeoutMs)
{
    // Counts the bytes of all clients since construction.
    return pumpUntil([this, count] { return m_received.size() >= count; }, timeoutMs, 10);
}

void LoopbackServer::sendToClient(const QByteArray &data)
{
    if (m_client)
        m_client->write(data);
}

void LoopbackServer::dropClient()
{
    if (m_client) {
        m_client->disconnectFromHost();
        m_client->deleteLater();
        // Cleared now, not when the deferred deletion runs, so that waitForClient() waits for a
        // new client.
        m_client = nullptr;
    }
}
