#pragma once

#include <QByteArray>
#include <QObject>

class QTcpSocket;

// A TCP client of a server on 127.0.0.1, with waits that keep the event loop turning.
class LoopbackClient : public QObject
{
    Q_OBJECT

public:
    explicit LoopbackClient(QObject *parent = nullptr);
    ~LoopbackClient() override;

    bool connectTo(quint16 port, int timeoutMs = 5000);
    bool isConnected() const;
    void send(const QByteArray &data);
    QByteArray received() const { return m_received; }
    bool waitForBytes(qint64 count, int timeoutMs = 5000);
    bool waitForDisconnect(int timeoutMs = 5000);
    void close();

private:
    QTcpSocket *m_socket = nullptr;
    QByteArray m_received;
};
