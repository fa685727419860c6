// The owner of a peer's socket, as the kernel describes that one socket.
#include "platform/SocketOwner.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace {

using Platform::TcpEnd;
using Platform::TcpSocketRecord;

// The numbers are the ones Linux gives the TCP states, so they must not be changed.
enum State { Established = 1, FinWait1 = 4, FinWait2 = 5, TimeWait = 6, Listen = 10 };

TcpEnd end(const char *address, quint16 port)
{
    return {QHostAddress(QString::fromLatin1(address)), port};
}

// The ends are given as the socket itself sees them, so in the record of a peer's socket the peer
// is the local end.
TcpSocketRecord socketOf(TcpEnd local, TcpEnd remote, int state, uint uid, quint64 inode)
{
    return {std::move(local), std::move(remote), state, uid, inode};
}

// Loopback connections held open, both ends in this process: each is a line of the system's
// socket tables.
class IdleConnections
{
public:
    // Stops at the first failure and keeps the pairs made so far, so a caller must compare count()
    // with the number it asked for.
    explicit IdleConnections(int pairs)
    {
        rlimit files{};
        ::getrlimit(RLIMIT_NOFILE, &files);
        mOldLimit = files;
        // Each pair takes two descriptors, and 256 more are left for the rest of the process: 500
        // pairs ask for 1256. The hard limit caps the request.
        files.rlim_cur = std::min<rlim_t>(files.rlim_max, rlim_t(2 * pairs + 256));
        ::setrlimit(RLIMIT_NOFILE, &files);
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The port is still 0 here, so the kernel picks a free one; getsockname() writes it back
        // into address, where the clients below find it.
        if (::bind(listener, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
            ::listen(listener, 64) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
            ::close(listener);
            return;
        }
        for (int i = 0; i < pairs; ++i) {
            const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            // The kernel completes the handshake for a listening socket before accept is called,
            // so one thread can play both ends without blocking itself.
            if (::connect(client, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
                ::close(client);
                break;
            }
            mFds.push_back(client);
            mFds.push_back(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
        }
        ::close(listener);
    }
    // Gives back both the descriptors and the process-wide limit, so later tests run under the old
    // one.
    ~IdleConnections()
    {
        for (const int fd : mFds)
            ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &mOldLimit);
    }
    int count() const { return int(mFds.size() / 2); }

private:
    std::vector<int> mFds;
    rlimit mOldLimit{};
};

// The bytes this process has read from files and pipes so far.
qint64 bytesRead()
{
    // rchar counts what read calls returned, whether or not a disk was touched, so reading a table
    // under /proc shows up in it.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    // Stands for a count that could not be read; the test using it rejects a negative start value.
    return -1;
}

// A live connection with both ends in this process. open() must succeed before peer() or ours() is
// called, as accepted is null until then. The accepted socket is a child of the server and goes
// with it, so nothing deletes it here.
struct Connection
{
    QTcpServer server;
    QTcpSocket client;
    QTcpSocket *accepted = nullptr;

    bool open(const QHostAddress &address)
    {
        if (!server.listen(address, 0))
            return false;
        client.connectToHost(address, server.serverPort());
        // The client's wait covers only its own side; the server learns of the connection through
        // the event loop, which qWaitFor() keeps running.
        if (!client.waitForConnected(5000) ||
            !QTest::qWaitFor([&] { return server.hasPendingConnections(); }, 5000))
            return false;
        accepted = server.nextPendingConnection();
        return true;
    }
    // Both ends are told from the server's side: peer() is the client's address and port, ours()
    // the server's.
    TcpEnd peer() const { return {accepted->peerAddress(), accepted->peerPort()}; }
    TcpEnd ours() const { return {accepted->localAddress(), accepted->localPort()}; }
};

} // namespace

TEST(SocketOwner, TheSocketWithThePeersEndsNamesItsOwner)
{
    // 127.0.0.1:40000 -> 127.0.0.1:54485 of user 1000; the server's own socket the other way.
    const QList<TcpSocketRecord> v4 = {
        socketOf(end("127.0.0.1", 54485), end("127.0.0.1", 40000), Established, 0, 5),
        socketOf(end("127.0.0.1", 40000), end("127.0.0.1", 54485), Established, 1000, 77)};
    // The second record matches, with the peer as its local end. The first holds the same two ends
    // the other way round and would wrongly give 0.
    EXPECT_EQ(Platform::tcpOwnerAmong(v4, end("127.0.0.1", 40000), end("127.0.0.1", 54485)),
              std::optional<uint>(1000));
    // Owner 0 is a real answer and differs from no answer, so callers must test the optional and
    // not the number.
    EXPECT_EQ(Platform::tcpOwnerAmong(v4, end("127.0.0.1", 54485), end("127.0.0.1", 40000)),
              std::optional<uint>(0));
    // One port off, 40001 for 40000, is enough for no match.
    EXPECT_EQ(Platform::tcpOwnerAmong(v4, end("127.0.0.1", 40001), end("127.0.0.1", 54485)),
              std::nullopt);
    // ::1 port 40000 -> ::1 port 8080, user 65534.
    const QList<TcpSocketRecord> v6 = {
        socketOf(end("::1", 40000), end("::1", 8080), Established, 65534, 9)};
    EXPECT_EQ(Platform::tcpOwnerAmong(v6, end("::1", 40000), end("::1", 8080)),
              std::optional<uint>(65534));
}

// An address is the same only in its own family; the IPv4-mapped form is the IPv4 address.
TEST(SocketOwner, AddressesMatchOnlyInTheirOwnFamily)
{
    const TcpSocketRecord ownersV4 =
        socketOf(end("127.0.0.1", 40000), end("127.0.0.1", 8080), Established, 1000, 7);
    const TcpSocketRecord othersV6 =
        socketOf(end("::1", 40000), end("::1", 8080), Established, 65534, 8);
    // An IPv6 socket that carries IPv4 traffic holds its addresses in this mapped form, so an IPv4
    // peer must be found in it too.
    const TcpSocketRecord ownersMapped = socketOf(
        end("::ffff:127.0.0.1", 40000), end("::ffff:127.0.0.1", 8080), Established, 1000, 9);
    struct Case
    {
        const char *what;
        QList<TcpSocketRecord> sockets;
        const char *peer;
        const char *ours;
        std::optional<uint> owner;
    };
    const Case cases[] = {
        {"IPv6 peer beside an IPv4 socket", {ownersV4, othersV6}, "::1", "::1", 65534},
        {"IPv6 peer, only the IPv4 socket", {ownersV4}, "::1", "::1", std::nullopt},
        {"IPv4 peer, only the IPv6 socket", {othersV6}, "127.0.0.1", "127.0.0.1", std::nullopt},
        {"IPv4 peer beside an IPv6 socket", {othersV6, ownersV4}, "127.0.0.1", "127.0.0.1", 1000},
        {"mapped peer, IPv4 socket",
         {othersV6, ownersV4},
         "::ffff:127.0.0.1",
         "::ffff:127.0.0.1",
         1000},
        {"mapped and plain ends mixed", {ownersV4}, "::ffff:127.0.0.1", "127.0.0.1", 1000},
        {"IPv4 peer, IPv6 socket holding the mapped form",
         {othersV6, ownersMapped},
         "127.0.0.1",
         "127.0.0.1",
         1000},
        {"IPv4-compatible form is not IPv4",
         {ownersV4},
         "::127.0.0.1",
         "::127.0.0.1",
         std::nullopt},
    };
    // Every record and every question use ports 40000 and 8080, so the addresses alone decide the
    // match.
    for (const Case &c : cases) {
        EXPECT_EQ(Platform::tcpOwnerAmong(c.sockets, end(c.peer, 40000), end(c.ours, 8080)),
                  c.owner)
            << c.what;
    }
}

TEST(SocketOwner, ClosedSocketsAndListenersNameNoOwner)
{
    const TcpEnd server = end("127.0.0.1", 8080);
    // Each record has its own peer port, so each question below meets one state. The kernel lists
    // sockets in TimeWait with uid 0 although no process holds them; taking that number would name
    // root as the owner.
    const QList<TcpSocketRecord> sockets = {
        socketOf(end("127.0.0.1", 40000), server, TimeWait, 0, 0),
        socketOf(end("127.0.0.1", 40001), server, FinWait2, 0, 0),
        socketOf(end("127.0.0.1", 40002), server, FinWait1, 1000, 0),
        socketOf(end("127.0.0.1", 40003), server, Listen, 1000, 3)};
    EXPECT_EQ(Platform::tcpOwnerAmong(sockets, end("127.0.0.1", 40000), server), std::nullopt);
    EXPECT_EQ(Platform::tcpOwnerAmong(sockets, end("127.0.0.1", 40001), server), std::nullopt);
    // Closed by its process but still in the kernel's hands: the owner is still there.
    EXPECT_EQ(Platform::tcpOwnerAmong(sockets, end("127.0.0.1", 40002), server),
              std::optional<uint>(1000));
    // Both ends of this record match the question, so its Listen state alone rules it out.
    EXPECT_EQ(Platform::tcpOwnerAmong(sockets, end("127.0.0.1", 40003), server), std::nullopt);
}

TEST(SocketOwner, ARealConnectionOnThisMachineIsOurs)
{
    // One asker for every question, as a server keeps one.
    Platform::SocketOwner owners;
    Connection v4;
    ASSERT_TRUE(v4.open(QHostAddress::LocalHost));
    // The client socket lives in this process, so its owner must be the user running the test.
    EXPECT_EQ(owners.peerOwner(v4.peer(), v4.ours()), std::optional<uint>(uint(::getuid())));
    // Our own listening socket has the server's end, but no connection comes from port 1.
    EXPECT_EQ(owners.peerOwner(v4.ours(), end("127.0.0.1", 1)), std::nullopt);
    // The same connection's ends taken the other way round: the client's own end is ours.
    EXPECT_EQ(owners.peerOwner(v4.ours(), v4.peer()), std::optional<uint>(uint(::getuid())));

    Connection v6;
    // The IPv4 checks have already run by now, so a machine without IPv6 skips only the rest.
    if (!v6.open(QHostAddress::LocalHostIPv6))
        GTEST_SKIP() << "this machine has no IPv6 loopback address";
    EXPECT_EQ(owners.peerOwner(v6.peer(), v6.ours()), std::optional<uint>(uint(::getuid())));
    // The IPv6 connection's ends written as IPv4 name no socket.
    EXPECT_EQ(owners.peerOwner(end("127.0.0.1", v6.peer().port), end("127.0.0.1", v6.ours().port)),
              std::nullopt);
}

// The kernel is asked about the one socket: however many connections the machine holds, the
// lookup reads none of its socket tables.
TEST(SocketOwner, TheLookupReadsNoSocketTable)
{
    // Has to stay in scope until the lookup is done, since closing the connections would shrink
    // the table the lookup is measured against.
    const IdleConnections idle(500);
    ASSERT_EQ(idle.count(), 500);
    QFile table(QStringLiteral("/proc/net/tcp"));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    const qint64 tableBytes = table.readAll().size();
    // Both ends of 500 pairs make 1000 lines of about 150 bytes, some 150000 in all; a smaller
    // table would make the limit below say little.
    ASSERT_GT(tableBytes, 100000);
    Connection connection;
    ASSERT_TRUE(connection.open(QHostAddress::LocalHost));

    // Taken after the table was read above, so those bytes stay out of the difference.
    const qint64 before = bytesRead();
    const std::optional<uint> owner =
        Platform::SocketOwner().peerOwner(connection.peer(), connection.ours());
    const qint64 read = bytesRead() - before;
    EXPECT_EQ(owner, std::optional<uint>(uint(::getuid())));
    ASSERT_GE(before, 0);
    // The difference still includes the first bytesRead() call's own reading of /proc/self/io,
    // which is counted only after its value was made. 4096 leaves room for that and is far below
    // the table's size.
    EXPECT_LT(read, 4096) << "the socket table holds " << tableBytes << " bytes";
}
