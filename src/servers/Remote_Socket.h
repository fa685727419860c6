#pragma once

#include "servers/RemoteFrameReader.h"

#include <QObject>

#include <functional>

class OneClientServer;
class QTimer;

// The remote-control server's endpoint: one controlling program at a time. Incoming bytes are
// assembled into packets, every complete one raised in order; a frame that does not complete
// within PacketTimeout is answered with one time-out acknowledgement.
class Remote_Socket : public QObject
{
    Q_OBJECT
    // Read by the Remote menu.
    Q_PROPERTY(bool connected READ IsConnected)

public:
    explicit Remote_Socket(QObject *parent = nullptr);
    ~Remote_Socket() override;

    bool Listen(int port, bool allInterfaces);
    void Close();
    void Disconnect();
    bool IsConnected() const;
    int Port() const;
    int LastErrorCode() const;
    int State() const { return mReader.State(); }
    int PacketTimeout() const { return mReader.PacketTimeout(); }
    void setPacketTimeout(int ms) { mReader.setPacketTimeout(ms); }

    // Says whether a request must wait before it runs (a write while the send queues are full);
    // while one waits, no further request is read.
    void setHold(std::function<bool(const Remote_Packet &)> hold) { mHold = std::move(hold); }

    void Write(const Remote_Packet &packet);
    // Takes what has arrived now, without waiting for the event loop to report it.
    void Poll();

    static QString GetSocketError(int code);

signals:
    void ConnectionChanged(bool connected);
    void DataAvailable();
    void PacketAvailable(const Remote_Packet &packet);
    void Error(int code, const QString &text);

private:
    void onData();
    void pump();
    bool holdingBack() const;
    void forgetClient();
    void closeIfDone();
    void armTimer();
    void SendTimeout();

    OneClientServer *mServer = nullptr;
    QTimer *mPacketTimer = nullptr;
    QTimer *mMore = nullptr;
    RemoteFrameReader mReader;
    // Packets wait here while one is being answered, so that answers keep their order even
    // when an operation lets the event loop run.
    QList<Remote_Packet> mWaiting;
    std::function<bool(const Remote_Packet &)> mHold;
    bool mDelivering = false;
};
