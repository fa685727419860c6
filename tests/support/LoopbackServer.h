#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>

class QTcpServer;
class QTcpSocket;

// A TCP server on 127.0.0.1 with a free port; echoes what it receives when echo is on.
class LoopbackServer : public QObject
{
    Q_OBJECT

public:
    explicit LoopbackServer(bool echo = true, QObject *parent = nullptr);
    ~LoopbackServer() override;

    quint16 port() const;
    int clientCount() const { return m_accepted; }
    QByteArray received() const { return m_received; }
    bool waitForClient(int timeoutMs = 5000);
    bool waitForBytes(qint64 count, int timeoutMs = 5000);
    void sendToClient(const QByteArray &data);
    // Closes the connection of the current client from the server's side.
    void dropClient();

private:
    QTcpServer *m_server = nullptr;
    QPointer<QTcpSocket> m_client;
    QByteArray m_received;
    int m_accepted = 0;
    bool m_echo = true;
};
