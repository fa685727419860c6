#include "LoopbackClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>

namespace {

template<typename Done>
bool pumpUntil(Done done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    return done();
}

} // namespace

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
    return pumpUntil([this] { return isConnected(); }, timeoutMs);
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
    return pumpUntil([this, count] { return m_received.size() >= count; }, timeoutMs);
}

bool LoopbackClient::waitForDisconnect(int timeoutMs)
{
    return pumpUntil([this] { return m_socket->state() == QAbstractSocket::UnconnectedState; },
                     timeoutMs);
}

void LoopbackClient::close()
{
    m_socket->disconnectFromHost();
}
