// The owner of a peer's socket from the kernel's socket tables.
#include "platform/SocketOwner.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using Platform::TcpEnd;

const QByteArray head = "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when "
                        "retrnsmt   uid  timeout inode\n";

QByteArray row(const char *local, const char *remote, const char *state, int uid, int inode)
{
    return QByteArray("   0: ") + local + ' ' + remote + ' ' + state +
           " 00000000:00000000 00:00000000 00000000 " + QByteArray::number(uid) + "        0 " +
           QByteArray::number(inode) + " 1 0000000000000000 20 4 30 10 -1\n";
}

TcpEnd end(const char *address, quint16 port)
{
    return {QHostAddress(QString::fromLatin1(address)), port};
}

} // namespace

TEST(SocketOwner, TheRowWithThePeersEndsNamesItsOwner)
{
    // 127.0.0.1:40000 -> 127.0.0.1:54485 of user 1000; the server's own row the other way.
    const QByteArray v4 = head + row("0100007F:D4D5", "0100007F:9C40", "01", 0, 5) +
                          row("0100007F:9C40", "0100007F:D4D5", "01", 1000, 77);
    EXPECT_EQ(Platform::tcpOwnerInTable(v4, end("127.0.0.1", 40000), end("127.0.0.1", 54485)),
              std::optional<uint>(1000));
    EXPECT_EQ(Platform::tcpOwnerInTable(v4, end("127.0.0.1", 54485), end("127.0.0.1", 40000)),
              std::optional<uint>(0));
    // The mapped form of an IPv4 address is the same end.
    EXPECT_EQ(
        Platform::tcpOwnerInTable(v4, end("::ffff:127.0.0.1", 40000), end("127.0.0.1", 54485)),
        std::optional<uint>(1000));
    EXPECT_EQ(Platform::tcpOwnerInTable(v4, end("127.0.0.1", 40001), end("127.0.0.1", 54485)),
              std::nullopt);
    // ::1 port 40000 -> ::1 port 8080, user 65534.
    const QByteArray v6 = head + row("00000000000000000000000001000000:9C40",
                                     "00000000000000000000000001000000:1F90", "01", 65534, 9);
    EXPECT_EQ(Platform::tcpOwnerInTable(v6, end("::1", 40000), end("::1", 8080)),
              std::optional<uint>(65534));
}

TEST(SocketOwner, ClosedSocketsNameNoOwner)
{
    const QByteArray table = head + row("0100007F:9C40", "0100007F:1F90", "06", 0, 0) +
                             row("0100007F:9C41", "0100007F:1F90", "05", 0, 0) +
                             row("0100007F:9C42", "0100007F:1F90", "04", 1000, 0) + "garbage\n" +
                             row("0100007Z:9C43", "0100007F:1F90", "01", 1000, 3);
    const TcpEnd server = end("127.0.0.1", 8080);
    EXPECT_EQ(Platform::tcpOwnerInTable(table, end("127.0.0.1", 40000), server), std::nullopt);
    EXPECT_EQ(Platform::tcpOwnerInTable(table, end("127.0.0.1", 40001), server), std::nullopt);
    // Closed by its process but still in the kernel's hands: the owner is still there.
    EXPECT_EQ(Platform::tcpOwnerInTable(table, end("127.0.0.1", 40002), server),
              std::optional<uint>(1000));
    EXPECT_EQ(Platform::tcpOwnerInTable(table, end("127.0.0.1", 40003), server), std::nullopt);
}

TEST(SocketOwner, ARealConnectionOnThisMachineIsOurs)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    ASSERT_TRUE(client.waitForConnected(5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.hasPendingConnections(); }, 5000));
    QTcpSocket *accepted = server.nextPendingConnection();
    const TcpEnd peer{accepted->peerAddress(), accepted->peerPort()};
    const TcpEnd ours{accepted->localAddress(), accepted->localPort()};
    EXPECT_EQ(Platform::tcpPeerOwner(peer, ours), std::optional<uint>(uint(::getuid())));
    EXPECT_EQ(Platform::tcpPeerOwner(ours, end("127.0.0.1", 1)), std::nullopt);
}
