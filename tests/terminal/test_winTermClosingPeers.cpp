// TCP peers that send their last line and close at once, as `echo hi | nc` or a device's last
// message does: the line reaches the view, the capture and the counters before the closed
// connection is handled, as a server and as a client.
#include "ConnectFixture.h"
#include "core/TerminalCore.h"
#include "terminal/window/WindowCapture.h"
#include "terminal/window/WindowConnection.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int peers = 100;

QByteArray lineOf(int peer)
{
    return "last words of peer " + QByteArray::number(peer) + "\r\n";
}

// Connects to the port, sends the line and closes, with no event loop in between.
bool sendAndClose(quint16 port, const QByteArray &line)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool sent = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
                      ::send(fd, line.constData(), size_t(line.size()), 0) == line.size();
    ::close(fd);
    return sent;
}

class ClosingPeersTest : public ConnectTest
{
protected:
    void SetUp() override
    {
        ConnectTest::SetUp();
        ASSERT_TRUE(window->capture().StartCapture(dir.filePath("capture.txt"), false));
    }

    // The closed connection is seen (its error event), then one tick handles it.
    void tickOnceClosed()
    {
        ASSERT_TRUE(waitFor([&] { return window->core().link().LastSerialConnectionError != 0; }))
            << "the peer's close was not seen";
        window->connection().ConnectionTimerAction();
    }

    // The counters count across clients only where the connection stays open between them.
    void expectEveryLine(bool counted)
    {
        window->capture().StopCapture();
        QByteArray all;
        for (int peer = 0; peer < peers; ++peer)
            all += lineOf(peer);
        EXPECT_EQ(window->core().RXBuffer()->Data(), all);
        if (counted) {
            EXPECT_EQ(window->core().counters().ByteCountRX, quint64(all.size()));
        }
        QFile capture(dir.filePath("capture.txt"));
        ASSERT_TRUE(capture.open(QIODevice::ReadOnly));
        EXPECT_EQ(capture.readAll(), all);
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(ClosingPeersTest, AsAServerEveryLastLineArrives)
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    window->tPort()->setTCPListenAddress(QHostAddress::LocalHost);
    window->core().settings().connection.PortName = QStringLiteral("TCPSERVER:%1").arg(port);
    window->connection().DoConnect();
    ASSERT_TRUE(window->core().link().PortOpen);
    for (int peer = 0; peer < peers; ++peer) {
        ASSERT_TRUE(window->tPort()->TCPisListening()) << peer;
        ASSERT_TRUE(sendAndClose(port, lineOf(peer))) << peer;
        tickOnceClosed();
    }
    expectEveryLine(true);
}

TEST_F(ClosingPeersTest, AsAClientEveryLastLineArrives)
{
    QTcpServer peer;
    ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, 0));
    int accepted = 0;
    // Each peer says its line and closes as soon as the window is connected.
    QObject::connect(&peer, &QTcpServer::newConnection, &peer, [&] {
        while (QTcpSocket *socket = peer.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            socket->write(lineOf(accepted++));
            socket->disconnectFromHost();
        }
    });
    window->core().settings().connection.PortName =
        QStringLiteral("TCP:127.0.0.1:%1").arg(peer.serverPort());
    for (int n = 0; n < peers; ++n) {
        window->connection().DoConnect();
        ASSERT_TRUE(window->core().link().PortOpen) << n;
        tickOnceClosed();
        ASSERT_FALSE(window->core().link().PortOpen) << n;
        EXPECT_EQ(window->core().counters().ByteCountRX, quint64(lineOf(n).size())) << n;
    }
    EXPECT_EQ(accepted, peers);
    expectEveryLine(false);
}
