// Both servers against clients that reset while they wait, come and go in numbers, or send
// requests without reading the answers.
#include "RemoteClient.h"
#include "ServerFixture.h"

#include "platform/TcpConnection.h"
#include "servers/BVHTTPServerSocket.h"
#include "servers/Remote_Socket.h"

#include <QTcpSocket>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace {

constexpr quint8 getAllParameters = 112;

// A plain connection made without the event loop running, so that the server finds it
// together with those made just before.
int rawConnect(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Ends a connection with a reset, not an orderly close.
void reset(int fd)
{
    const linger hard{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    ::close(fd);
}

void connectAndReset(int port)
{
    const int fd = rawConnect(port);
    ASSERT_GE(fd, 0);
    reset(fd);
}

class HostileClientsTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        ASSERT_TRUE(startBothServers());
    }

    // A GET on a fresh connection; the status of the answer, 0 for none.
    int get(const QByteArray &host = QByteArray())
    {
        const QByteArray name = host.isNull() ? "127.0.0.1:" + QByteArray::number(httpPort) : host;
        return status("GET / HTTP/1.1\r\nHost: " + name + "\r\n\r\n");
    }
    int status(const QByteArray &request)
    {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(httpPort));
        if (!socket.waitForConnected(5000))
            return 0;
        socket.write(request);
        QByteArray received;
        // The status is read from whatever came, so a wait that runs out shows as a wrong status.
        (void)QTest::qWaitFor(
            [&] {
                received += socket.readAll();
                return socket.state() == QAbstractSocket::UnconnectedState;
            },
            10000);
        received += socket.readAll();
        return received.mid(9, 3).toInt();
    }

    bool remoteServes()
    {
        RemoteClient client;
        return client.connectTo(quint16(remotePort)) && client.request(0, 0).arrived;
    }

    // The remote server's connection to its client, as the server holds it.
    Platform::TcpConnection *remoteConnection()
    {
        for (auto *connection : app().remoteSocket()->findChildren<Platform::TcpConnection *>()) {
            if (connection->isOpen())
                return connection;
        }
        return nullptr;
    }
};

} // namespace

// The first client is served; the second, which came at the same moment, waits, and resets
// before its turn; then the first leaves.
TEST_F(HostileClientsTest, AWaitingClientThatResetsDoesNotStopTheRemoteServer)
{
    const int first = rawConnect(remotePort);
    const int second = rawConnect(remotePort);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    reset(second);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app().remoteSocket()->IsConnected(); }));
    QTest::qWait(50);
    ::close(first);
    EXPECT_TRUE(remoteServes());
    EXPECT_TRUE(remoteServes());
}

TEST_F(HostileClientsTest, AWaitingClientThatResetsDoesNotStopTheHttpServer)
{
    const int first = rawConnect(httpPort); // served, and silent
    const int second = rawConnect(httpPort);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    reset(second);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app().httpSocket()->IsConnected(); }));
    QTest::qWait(50);
    ::close(first);
    EXPECT_EQ(get(), 200);
    EXPECT_EQ(get(), 200);
}

TEST_F(HostileClientsTest, ClientsComingAndGoingInNumbersLeaveBothServersServing)
{
    for (int i = 0; i < 60; ++i) {
        RemoteClient client;
        ASSERT_TRUE(client.connectTo(quint16(remotePort))) << i;
        client.close();
        connectAndReset(httpPort);
    }
    std::vector<std::unique_ptr<QTcpSocket>> crowd;
    for (int i = 0; i < 60; ++i) {
        for (int port : {remotePort, httpPort}) {
            crowd.push_back(std::make_unique<QTcpSocket>());
            crowd.back()->connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
        }
    }
    // Those still in the backlog when the wait runs out are dropped unconnected: the servers must
    // come through that as well.
    (void)QTest::qWaitFor([&] {
        return std::all_of(crowd.begin(), crowd.end(), [](const auto &socket) {
            return socket->state() == QAbstractSocket::ConnectedState;
        });
    });
    crowd.clear();
    EXPECT_TRUE(remoteServes());
    EXPECT_EQ(get(), 200);
}

TEST_F(HostileClientsTest, AClientThatSendsWithoutReadingHoldsUpOnlyItself)
{
    openWindow();
    RemoteClient client;
    ASSERT_TRUE(client.connectTo(quint16(remotePort)));
    const int requests = 3000;
    QByteArray flood;
    for (int i = 0; i < requests; ++i)
        flood += RemoteClient::frame(quint8(i), getAllParameters, 0, {});
    client.holdReading(true);
    client.sendRaw(flood);
    // The server stops taking requests once its answers pile up...
    ASSERT_TRUE(QTest::qWaitFor([&] {
        Platform::TcpConnection *connection = remoteConnection();
        return connection && connection->bytesToWrite() > 0 && connection->bytesAvailable() > 0;
    }));
    QTest::qWait(100);
    Platform::TcpConnection *connection = remoteConnection();
    ASSERT_NE(connection, nullptr);
    EXPECT_LE(connection->bytesToWrite(), 512 * 1024);
    EXPECT_LE(connection->bytesAvailable(), 64 * 1024);
    // ...and the event loop goes on meanwhile.
    bool ticked = false;
    QTimer::singleShot(0, [&] { ticked = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticked; }, 1000));

    // Once it reads, every request is answered, in order.
    client.holdReading(false);
    for (int i = 0; i < requests; ++i) {
        const RemoteClient::Answer answer = client.waitForAnswer();
        ASSERT_TRUE(answer.arrived) << i;
        ASSERT_EQ(answer.packetId, quint8(i));
        ASSERT_TRUE(answer.data.startsWith("Port = ")) << i;
    }
}

TEST_F(HostileClientsTest, AClientThatClosesItsConnectionIsShownAndTheServerListensAgain)
{
    RemoteClient client;
    ASSERT_TRUE(client.connectTo(quint16(remotePort)));
    ASSERT_TRUE(client.request(0, 0).arrived);
    client.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogMessages().isEmpty(); }));
    EXPECT_EQ(dialogMessages(),
              QStringList{"Remote Control Socket Error. | 102: Conn. closed remotely"});
    EXPECT_TRUE(remoteServes());
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogMessages().size() == 2; }));

    factory.dialogs().clear();
    QTcpSocket silent;
    silent.connectToHost(QStringLiteral("127.0.0.1"), quint16(httpPort));
    ASSERT_TRUE(silent.waitForConnected(5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return app().httpSocket()->IsConnected(); }));
    silent.disconnectFromHost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogMessages().isEmpty(); }));
    EXPECT_EQ(dialogMessages(),
              QStringList{"HTTP Server Error. | 102: Connection closed remotely"});
    EXPECT_EQ(get(), 200);
    // An answered request ends its connection normally: nothing more is shown.
    EXPECT_EQ(dialogMessages().size(), 1);
}

TEST_F(HostileClientsTest, OnlyThePlainNamesOfThisServerAreTakenAsItsHost)
{
    const QByteArray port = QByteArray::number(httpPort);
    EXPECT_EQ(get("127.0.0.1:" + port), 200);
    EXPECT_EQ(get("localhost:" + port), 200);
    EXPECT_EQ(get("LocalHost:" + port), 200);
    for (const QByteArray &odd : QByteArrayList{
             "127.0.0.1:" + port + "/x", "evil@127.0.0.1:" + port, "127.1:" + port,
             "2130706433:" + port, "[::ffff:127.0.0.1]:" + port, "127.0.0.1:0" + port,
             "127.0.0.1:" + port + QByteArray("\0x", 2), "127.0.0.1", "127.0.0.1:" + port + " 1"}) {
        EXPECT_EQ(get(odd), 403) << odd.toStdString();
    }
    EXPECT_EQ(get(""), 400);
    // Which of two names counts is not guessed.
    const QByteArray self = "127.0.0.1:" + port;
    EXPECT_EQ(status("GET / HTTP/1.1\r\nHost: " + self + "\r\nHost: " + self + "\r\n\r\n"), 400);
    const QByteArray form = "WINID=0&CMD=WindowCount";
    const QByteArray post = "POST / HTTP/1.1\r\nHost: " + self +
                            "\r\nContent-Length: " + QByteArray::number(form.size()) + "\r\n";
    EXPECT_EQ(status(post + "Origin: http://" + self + "\r\n\r\n" + form), 200);
    EXPECT_EQ(
        status(post + "Origin: http://" + self + "\r\nOrigin: http://" + self + "\r\n\r\n" + form),
        400);
    EXPECT_EQ(status(post + "Origin: http://" + self + "/\r\n\r\n" + form), 403);
    EXPECT_EQ(status(post + "Origin: http://127.1:" + port + "\r\n\r\n" + form), 403);
}
