#pragma once

#include "platform/SocketOwner.h"
#include "platform/TcpConnection.h"
#include "platform/WaitingClients.h"
#include "servers/RefusalLog.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>

#include <optional>

class QTcpServer;
class QTimer;

// A TCP server for one client at a time, shared by the remote-control and the HTTP server.
// While a client is served, others wait their turn in order, taken from the system as they come
// (so that their time is counted from their connection) up to a bound, then in its backlog. It
// listens on 127.0.0.1 unless all interfaces are allowed. A connection from this machine (from
// any of its addresses) is served only when its socket belongs to the user who runs the program
// or to root; one whose owner cannot be found any more, or another user's, is refused without a
// word and logged (a user's refusals at most once a minute, with their count). A client that has
// finished sending is still answered: its connection ends when its owner closes it. The client's
// signals reach the owner from the event loop, never from inside the connection's own handling,
// so that an owner whose work runs the event loop (a break on a line) cannot have the connection
// deleted under it. Each client is a Platform::TcpConnection, whose names are Qt's socket names;
// this server's signals name instead what happens to the client, whichever connection it is now.
class OneClientServer : public QObject
{
    Q_OBJECT

public:
    // The socket error codes this server reports (the application's socket error texts).
    enum Code { NoError = 0, ClosedRemotely = 102, PortInUse = 105, InvalidPort = 107 };
    // What is read ahead of a client's requests; the rest waits in the system's buffers.
    static constexpr qint64 readBufferBytes = 64 * 1024;
    // What is read ahead of a connection that waits its turn (a request of a form fits).
    static constexpr qint64 waitingBufferBytes = 16 * 1024;
    // Connections taken from the system to wait their turn; more wait in its backlog.
    static constexpr int maxWaiting = 256;

    explicit OneClientServer(QObject *parent = nullptr);
    ~OneClientServer() override;

    // Starts listening on the port (1 to 65535, else InvalidPort), dropping a client and an
    // earlier listen first, unless it listens there already; false, with error() raised, when
    // the port cannot be had.
    bool listen(int port, bool allInterfaces);
    // Stops listening and drops the connected and waiting clients.
    void close();
    // Drops the connected client; the server goes on listening.
    void disconnectClient();
    // A client not done this long after its connection came (the time it waited its turn
    // included) raises deadlinePassed(); 0 (the default) sets no deadline.
    void setDeadline(int ms);
    int deadline() const { return mDeadlineMs; }
    // The client gets a whole deadline from now: to take an answer it has been given.
    void restartDeadline();

    // Whether a peer may be served. An owner the system names must be the user or root; a peer
    // whose owner is not named is served only on all interfaces, and only from another host.
    static bool allowsPeer(std::optional<uint> owner, uint user, bool peerOnThisMachine,
                           bool allInterfaces);
    // Whether the peer's address is this machine's: a loopback one or one of its interfaces'.
    static bool isThisMachine(const QHostAddress &peer,
                              const QList<QHostAddress> &interfaceAddresses);

    bool isListening() const;
    bool isConnected() const;
    Platform::TcpConnection *client() const { return mClient; }
    int port() const { return mPort; }
    int lastErrorCode() const { return mLastError; }

signals:
    void clientConnected();
    void dataAvailable();
    // The client has finished sending: what it sent has all been reported.
    void clientFinished();
    // The client closed its connection or it was lost; the server listens on.
    void clientGone(int code);
    // The client has taken some of what was written to it.
    void bytesWritten();
    // A listen that failed, with its code; the server is closed.
    void error(int code);
    // The client's deadline passed: the owner answers and closes it, or drops it.
    void deadlinePassed();

private:
    // Waiting clients are connections: what they send meanwhile is read ahead, and one that
    // leaves without a word is dropped at once.
    using Waiting = Platform::WaitingClients<QPointer<Platform::TcpConnection>>;

    void adopt(qintptr descriptor);
    void acceptConnections();
    bool fromAllowedUser(const Platform::TcpConnection &connection);
    // What the client reported and the owner is still to hear, as flags.
    enum Report { Data = 1, Finished = 2, Written = 4, Gone = 8 };

    void followClient();
    void passOnReports();
    void takeNextClient();
    void releaseClient();
    void dropWaiting();
    void serveNext();
    void onClientGone();
    void onDeadline();
    void armDeadline();
    void fail(int code);
    void logRefusal(const Platform::TcpEnd &peer, const QString &who);
    void logCountedRefusals(const QList<RefusalLog::Count> &counts);
    void onRefusalMinuteOver();
    void armRefusalMinute();
    qint64 now() const { return mClock.elapsed(); }

    QTcpServer *mServer = nullptr;
    QTimer *mDeadline = nullptr;
    QTimer *mRefusalMinute = nullptr;
    QTimer *mRelay = nullptr;
    int mReports = 0;
    RefusalLog mRefusals;
    QPointer<Platform::TcpConnection> mClient;
    qint64 mClientSince = 0;
    Waiting mWaiting;
    QElapsedTimer mClock;
    Platform::SocketOwner mOwners;
    int mDeadlineMs = 0;
    int mPort = 0;
    bool mAllInterfaces = false;
    int mLastError = NoError;
};
