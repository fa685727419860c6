#pragma once

#include <QObject>
#include <QPointer>
#include <QTcpSocket>

class QTcpServer;

// A TCP server for one client at a time, shared by the remote-control and the HTTP server.
// While a client is connected no other is accepted: a second one waits in the backlog and is
// taken when the first has gone. It listens on 127.0.0.1 unless all interfaces are allowed.
class OneClientServer : public QObject
{
    Q_OBJECT

public:
    // The socket error codes this server reports (the application's socket error texts).
    enum Code { NoError = 0, ClosedRemotely = 102, PortInUse = 105, InvalidPort = 107 };
    // What is read ahead of a client's requests; the rest waits in the system's buffers.
    static constexpr qint64 readBufferBytes = 64 * 1024;

    explicit OneClientServer(QObject *parent = nullptr);
    ~OneClientServer() override;

    // Starts listening on the port (1 to 65535, else InvalidPort), dropping a client and an
    // earlier listen first, unless it listens there already; false, with error() raised, when
    // the port cannot be had.
    bool listen(int port, bool allInterfaces);
    // Stops listening and drops a connected client.
    void close();
    // Drops the connected client; the server goes on listening.
    void disconnectClient();

    bool isListening() const;
    bool isConnected() const;
    QTcpSocket *client() const { return mClient; }
    int port() const { return mPort; }
    int lastErrorCode() const { return mLastError; }

signals:
    void clientConnected();
    void dataAvailable();
    // The client closed its connection or it was lost; the server listens on.
    void clientGone(int code);
    // The client has taken some of what was written to it.
    void bytesWritten();
    // A listen that failed, with its code; the server is closed.
    void error(int code);

private:
    void takeNextClient();
    void releaseClient();
    void serveNext();
    void onClientGone();
    void fail(int code);

    QTcpServer *mServer = nullptr;
    QPointer<QTcpSocket> mClient;
    int mPort = 0;
    bool mAllInterfaces = false;
    int mLastError = NoError;
};
