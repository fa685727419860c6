/*
 * Gathers whatever a TCP socket receives in m_received as readyRead arrives. send() and close()
 * only start their work, while connectTo() and the waits poll the socket's state or the byte count
 * until it fits or the time is up.
 */
#include "LoopbackClient.h"

#include "TestHelpers.h"

#include <QTcpSocket>

LoopbackClient::LoopbackClient(QObject *parent)
    : QObject(parent)
    , m_socket(new QTcpSocket(this))
{
    connect(m_socket, &QTcpSocket::readyRead, this, [this] { m_received += m_socket->readAll(); });
}

LoopbackClient::~LoopbackClient() = default;

bool LoopbackClient::connectTo(quint16 port, int timeoutMs)
{
    m_socket->connectToHost(QHostAddress::LocalHost, port);
    return pumpUntil([this] { return isConnected(); }, timeoutMs, 10);
}

bool LoopbackClient::isConnected() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

void LoopbackClient::send(const QByteArray &data)
{
    m_socket->write(data);
}

bool LoopbackClient::waitForBytes(qint64 count, int timeoutMs)
{
    // The count is the total since construction, as m_received is not emptied between waits.
    return pumpUntil([this, count] { return m_received.size() >= count; }, timeoutMs, 10);
}

bool LoopbackClient::waitForDisconnect(int timeoutMs)
{
    return pumpUntil([this] { return m_socket->state() == QAbstractSocket::UnconnectedState; },
                     timeoutMs, 10);
}

void LoopbackClient::close()
{
    // Data still waiting to be written goes out before the socket disconnects; waitForDisconnect()
    // tells when that is done.
    m_socket->disconnectFromHost();
}
