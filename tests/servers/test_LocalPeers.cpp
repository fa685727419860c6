// With all interfaces open, a peer on this machine is told apart from one on another host by its
// address (loopback or any of the machine's own), and served only when its socket's owner is
// known to be the user (or root): one that closed or reset before it was looked at is refused,
// whichever of the machine's addresses it came from.
#include "RemoteClient.h"
#include "ServerFixture.h"

#include "servers/OneClientServer.h"

#include <QNetworkInterface>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A connection made, sent to and ended by the test thread alone, so that the server, which runs
// on the event loop, looks at it only once it has closed or reset.
void sendAndEnd(const QHostAddress &address, int port, const QByteArray &bytes, bool reset)
{
    sockaddr_storage target{};
    socklen_t length = 0;
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto &v6 = reinterpret_cast<sockaddr_in6 &>(target);
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(quint16(port));
        const Q_IPV6ADDR bytes6 = address.toIPv6Address();
        std::memcpy(&v6.sin6_addr, bytes6.c, sizeof v6.sin6_addr);
        length = sizeof v6;
    } else {
        auto &v4 = reinterpret_cast<sockaddr_in &>(target);
        v4.sin_family = AF_INET;
        v4.sin_port = htons(quint16(port));
        v4.sin_addr.s_addr = htonl(address.toIPv4Address());
        length = sizeof v4;
    }
    const int fd = ::socket(target.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&target), length), 0)
        << address.toString().toStdString();
    ASSERT_EQ(::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL), bytes.size());
    if (reset) {
        const linger abortive{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    }
    ::close(fd);
}

// This machine's own addresses that are no loopback and take a connection (not link-local ones,
// which need a scope).
QList<QHostAddress> ownAddresses()
{
    QList<QHostAddress> addresses;
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (!address.isLoopback() && !address.isLinkLocal())
            addresses << address;
    }
    return addresses;
}

class LocalPeersTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        app().Pref_ServersAllInterfaces = true;
        ASSERT_TRUE(startBothServers());
        window = openWindow();
    }

    // The user's own client after it, over loopback: once it is answered, the server has dealt
    // with every connection that came before.
    void expectServedAfter(int port, bool http)
    {
        if (http) {
            QTcpSocket own;
            own.connectToHost(QHostAddress::LocalHost, quint16(port));
            ASSERT_TRUE(own.waitForConnected(5000));
            own.write("GET / HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n\r\n");
            QByteArray reply;
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    reply += own.readAll();
                    return own.state() == QAbstractSocket::UnconnectedState;
                },
                10000));
            reply += own.readAll();
            EXPECT_TRUE(reply.startsWith("HTTP/1.1 200 OK")) << reply.left(60).toStdString();
        } else {
            RemoteClient own;
            ASSERT_TRUE(own.connectTo(quint16(port)));
            EXPECT_TRUE(own.request(30, 0).arrived);
        }
    }

    winTerm *window = nullptr;
};

} // namespace

TEST(LocalPeers, TheDecisionTable)
{
    constexpr uint user = 1000;
    const struct
    {
        const char *name;
        std::optional<uint> owner;
        bool onThisMachine;
        bool allInterfaces;
        bool allowed;
    } cases[] = {
        {"the user", user, true, false, true},
        {"root", 0u, true, false, true},
        {"another user", 1001u, true, false, false},
        {"another user, all interfaces", 1001u, true, true, false},
        {"owner gone, loopback only", std::nullopt, true, false, false},
        {"owner gone, own address, all interfaces", std::nullopt, true, true, false},
        {"another host, all interfaces", std::nullopt, false, true, true},
        {"another host, loopback only", std::nullopt, false, false, false},
        {"the user, all interfaces", user, true, true, true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(OneClientServer::allowsPeer(c.owner, user, c.onThisMachine, c.allInterfaces),
                  c.allowed)
            << c.name;
    }
}

TEST(LocalPeers, AnAddressIsThisMachinesWhenLoopbackOrAnInterfaces)
{
    const QList<QHostAddress> interfaces = {QHostAddress("192.0.2.2"), QHostAddress("fd00::2"),
                                            QHostAddress("fe80::1%eth0")};
    const struct
    {
        const char *address;
        bool ours;
    } cases[] = {
        {"127.0.0.1", true},        {"127.3.4.5", true},         {"::1", true},
        {"::ffff:127.0.0.1", true}, {"192.0.2.2", true},         {"::ffff:192.0.2.2", true},
        {"fd00::2", true},          {"fe80::1", true},           {"fe80::1%eth0", true},
        {"192.0.2.3", false},       {"::ffff:192.0.2.3", false}, {"fd00::3", false},
        {"198.51.100.7", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(OneClientServer::isThisMachine(QHostAddress(QString::fromLatin1(c.address)),
                                                 interfaces),
                  c.ours)
            << c.address;
    }
}

// The NewWindow request of a peer that closes or resets at once must not run, from loopback or
// from any other address of this machine; the user's client that comes next is served.
TEST_F(LocalPeersTest, APeerThatEndsBeforeItIsLookedAtIsRefusedFromEveryOwnAddress)
{
    const QByteArray post = "POST / HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(httpPort) +
                            "\r\nContent-Length: 21\r\n\r\nWINID=0&CMD=NewWindow";
    const QByteArray newWindow = RemoteClient::frame(1, 20, 0, QByteArray());
    const QList<QHostAddress> addresses =
        QList<QHostAddress>{QHostAddress::LocalHost, QHostAddress::LocalHostIPv6} + ownAddresses();
    const int windows = engine().WindowCount();
    for (const QHostAddress &address : addresses) {
        for (const bool reset : {false, true}) {
            SCOPED_TRACE(address.toString().toStdString() + (reset ? " reset" : " closed"));
            sendAndEnd(address, httpPort, post, reset);
            expectServedAfter(httpPort, true);
            sendAndEnd(address, remotePort, newWindow, reset);
            expectServedAfter(remotePort, false);
            EXPECT_EQ(engine().WindowCount(), windows);
        }
    }
}

// The user's own client that stays for its answer is served from any address of this machine.
TEST_F(LocalPeersTest, TheUsersClientIsServedFromEveryOwnAddress)
{
    const QList<QHostAddress> addresses =
        QList<QHostAddress>{QHostAddress::LocalHost} + ownAddresses();
    for (const QHostAddress &address : addresses) {
        SCOPED_TRACE(address.toString().toStdString());
        QTcpSocket own;
        own.connectToHost(address, quint16(remotePort));
        ASSERT_TRUE(own.waitForConnected(5000));
        own.write(RemoteClient::frame(1, 30, 0, QByteArray()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return own.bytesAvailable() >= 6; }, 10000));
    }
}
