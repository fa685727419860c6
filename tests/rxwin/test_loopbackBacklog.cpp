// A loop-back over TCP towards a peer that sends faster than it reads the echo: the window holds
// no more than a bounded backlog, the peer waits meanwhile, and once it reads again every byte
// comes back in order. The window connects as a user's Connect does.
#include "TerminalFactory.h"

#include "connection/DataConnection.h"
#include "core/TerminalCore.h"
#include "terminal/window/WindowConnection.h"
#include "terminal/window/winTerm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A listener on 127.0.0.1 that plays the peer with plain sockets, so that it reads only when
// the test says so.
class RawPeer
{
public:
    RawPeer()
    {
        mListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(mListener, reinterpret_cast<sockaddr *>(&a), len);
        ::listen(mListener, 1);
        ::getsockname(mListener, reinterpret_cast<sockaddr *>(&a), &len);
        mPort = ntohs(a.sin_port);
    }
    ~RawPeer()
    {
        for (int fd : {mListener, mFd}) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    quint16 port() const { return mPort; }
    bool accept()
    {
        mFd = ::accept4(mListener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        return mFd >= 0;
    }
    // Sends what the socket takes now of the numbered stream; the count.
    qint64 sendSome(qint64 limit)
    {
        char chunk[65536];
        const qint64 n = qMin<qint64>(sizeof chunk, limit - mSent);
        for (qint64 i = 0; i < n; ++i)
            chunk[i] = byteAt(mSent + i);
        const ssize_t sent = n > 0 ? ::send(mFd, chunk, size_t(n), MSG_NOSIGNAL) : 0;
        mSent += qMax<ssize_t>(sent, 0);
        return qMax<ssize_t>(sent, 0);
    }
    // Reads what has come back, checking it against what was sent; false at the first wrong byte.
    bool readBack()
    {
        char chunk[65536];
        for (ssize_t n; (n = ::recv(mFd, chunk, sizeof chunk, 0)) > 0;) {
            for (ssize_t i = 0; i < n; ++i) {
                if (chunk[i] != byteAt(mEchoed + i))
                    return false;
            }
            mEchoed += n;
        }
        return true;
    }
    qint64 sent() const { return mSent; }
    qint64 echoed() const { return mEchoed; }

private:
    static char byteAt(qint64 at) { return char((at * 7 + at / 251) & 0xff); }

    int mListener = -1;
    int mFd = -1;
    quint16 mPort = 0;
    qint64 mSent = 0;
    qint64 mEchoed = 0;
};

void turnEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

qint64 heldByWindow(winTerm *w)
{
    DataConnection *port = w->tPort();
    return w->core().tx().TxBuffer.size() + w->core().tx().BytesLeftToSend +
           port->TXBytesLeftToSend() + port->RXBytesAvailable();
}

TEST(LoopbackBacklog, APeerThatDoesNotReadWaitsAndLosesNothing)
{
    DataConnection::setPingRunner([](const QStringList &, int) { return QString(); });
    TerminalFactory factory;
    RawPeer peer;
    winTerm *w = factory.open();
    w->core().settings().receive.LoopbackRXData = true;
    w->core().settings().connection.PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(peer.port());
    w->connection().DoConnect();
    ASSERT_TRUE(w->core().link().PortOpen);
    ASSERT_TRUE(peer.accept());

    // The peer sends and reads nothing: the window must stop taking its bytes, and hold little.
    constexpr qint64 offered = 96 << 20;
    qint64 mostHeld = 0;
    QElapsedTimer refused;
    QElapsedTimer deadline;
    deadline.start();
    while (peer.sent() < offered && deadline.elapsed() < 60000) {
        if (peer.sendSome(offered) > 0)
            refused.invalidate();
        else if (!refused.isValid())
            refused.start();
        if (refused.isValid() && refused.elapsed() > 1000)
            break; // refused a whole second, with the window's events turning meanwhile
        turnEvents();
        mostHeld = qMax(mostHeld, heldByWindow(w));
    }
    EXPECT_LT(peer.sent(), offered);
    EXPECT_LT(mostHeld, 8 << 20);

    // Reading again, the peer gets every byte back in order, and can send the rest.
    const qint64 total = peer.sent() + (4 << 20);
    deadline.restart();
    while (peer.echoed() < total && deadline.elapsed() < 60000) {
        peer.sendSome(total);
        ASSERT_TRUE(peer.readBack()) << "at " << peer.echoed();
        turnEvents();
    }
    EXPECT_EQ(peer.echoed(), total);
    EXPECT_EQ(w->core().counters().ByteCountRX, quint64(total));
    w->connection().DoDisconnect();
    DataConnection::setPingRunner({});
}

// Without the loop-back the tick reads; but a socket that has read as far ahead as it goes is
// read at once, or a fast peer would wait for every tick.
TEST(LoopbackBacklog, WithoutLoopBackAFullReadBufferIsTakenAtOnce)
{
    DataConnection::setPingRunner([](const QStringList &, int) { return QString(); });
    TerminalFactory factory;
    RawPeer peer;
    winTerm *w = factory.open();
    w->core().settings().connection.PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(peer.port());
    w->connection().DoConnect();
    ASSERT_TRUE(w->core().link().PortOpen);
    ASSERT_TRUE(peer.accept());
    w->ConnectionTimer()->stop(); // no tick from here on
    constexpr qint64 total = 16 << 20;
    QElapsedTimer deadline;
    deadline.start();
    while (w->core().counters().ByteCountRX < quint64(total) - (4 << 20) &&
           deadline.elapsed() < 30000) {
        peer.sendSome(total);
        turnEvents();
    }
    // What is left below the socket's read-ahead waits for a tick, as before.
    EXPECT_GE(w->core().counters().ByteCountRX, quint64(total) - (4 << 20));
    w->connection().DoDisconnect();
    DataConnection::setPingRunner({});
}

} // namespace
