#pragma once

#include <QByteArray>
#include <QTcpSocket>

// A remote-control client written from the protocol's description alone: it frames requests
// by hand and reads answers as header and data.
class RemoteClient
{
public:
    struct Answer
    {
        bool arrived = false;
        quint8 packetId = 0;
        quint8 ack = 0;
        quint8 window = 0;
        QByteArray data;
        QByteArray frame; // the answer's bytes as they came
    };

    bool connectTo(quint16 port);
    bool isConnected() const { return mSocket.state() == QAbstractSocket::ConnectedState; }
    void close() { mSocket.abort(); }

    static QByteArray frame(quint8 packetId, quint8 opcode, quint8 window, const QByteArray &data);
    void sendRaw(const QByteArray &bytes);
    // While held, the client takes nothing more from the system: answers wait in its buffers and
    // then in the server's.
    void holdReading(bool held) { mSocket.setReadBufferSize(held ? 1 : 0); }
    // Shuts down the sending side (a half-close): the server has all it will get.
    void finishSending();
    // Waits for the server to end the connection.
    bool waitForEnd(int timeoutMs = 10000);
    // Sends one request and waits for one answer.
    Answer request(quint8 opcode, quint8 window, const QByteArray &data = QByteArray(),
                   quint8 packetId = 1);
    Answer waitForAnswer(int timeoutMs = 10000);

private:
    QTcpSocket mSocket;
    QByteArray mPending;
};
