#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>

class QTcpServer;
class QTcpSocket;

// A TCP peer on 127.0.0.1 that takes one client and reads nothing of what it sends until
// released: the system's buffers fill, and the sender has to wait. Released, it reads all.
class HoldingPeer : public QObject
{
    Q_OBJECT

public:
    explicit HoldingPeer(QObject *parent = nullptr);
    ~HoldingPeer() override;

    quint16 port() const;
    bool waitForClient(int timeoutMs = 5000);
    void release();
    QByteArray received() const { return m_received; }
    bool waitForBytes(qint64 count, int timeoutMs);

private:
    QTcpServer *m_server = nullptr;
    QPointer<QTcpSocket> m_client;
    QByteArray m_received;
    bool m_released = false;
};
