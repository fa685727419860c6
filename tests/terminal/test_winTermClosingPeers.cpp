// TCP peers that send their last line and close at once, as `echo hi | nc` or a device's last
// message does: the line reaches the view, the capture and the counters before the closed
// connection is handled, as a server and as a client.
#include "ConnectFixture.h"
#include "TestHelpers.h"
#include "controls/NewEditField.h"
#include "core/TerminalCore.h"
#include "terminal/window/WindowCapture.h"
#include "terminal/window/WindowConnection.h"
#include "terminal/window/WindowDataViews.h"

#include <QFile>
#include <QScrollBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int peers = 100;
// Back-to-back clients of a server window.
constexpr int manyPeers = 200;

QByteArray lineOf(int peer)
{
    return "last words of peer " + QByteArray::number(peer) + "\r\n";
}

// Connects to the port, sends the line and closes, with no event loop in between. A refused
// connection is tried again until the deadline.
bool sendAndClose(quint16 port, const QByteArray &line,
                  std::chrono::steady_clock::time_point retryUntil = {})
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (;;) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
            const bool sent = ::send(fd, line.constData(), size_t(line.size()), 0) == line.size();
            ::close(fd);
            return sent;
        }
        const int error = errno;
        ::close(fd);
        if (error != ECONNREFUSED || std::chrono::steady_clock::now() >= retryUntil)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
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
    void expectEveryLine(bool counted, int count = peers)
    {
        window->capture().StopCapture();
        QByteArray all;
        for (int peer = 0; peer < count; ++peer)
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

// A server's client that left is handled without a tick (the next client waits for that): its
// line arrives and the window listens again.
TEST_F(ClosingPeersTest, AsAServerEveryLastLineArrives)
{
    const quint16 port = listenOnAFreePort();
    ASSERT_TRUE(window->core().link().PortOpen);
    for (int peer = 0; peer < peers; ++peer) {
        ASSERT_TRUE(window->tPort()->TCPisListening()) << peer;
        ASSERT_TRUE(sendAndClose(port, lineOf(peer))) << peer;
        ASSERT_TRUE(waitFor([&] {
            return window->core().RXBuffer()->Data().endsWith(lineOf(peer)) &&
                   window->tPort()->TCPisListening() && !window->tPort()->TCPisConnected();
        })) << peer;
    }
    expectEveryLine(true);
}

// Clients one after the other with no pause, from a thread of their own, while the window ticks
// as it always does: each comes while the window may not yet have handled the last one's leave.
// The window ticks once a second here: a client's close is handled, and the next client taken,
// without waiting for a tick, so the clients are all in long before one client a tick would be.
TEST_F(ClosingPeersTest, AsAServerBackToBackClientsAllArrive)
{
    const quint16 port = listenOnAFreePort();
    ASSERT_TRUE(window->core().link().PortOpen);
    window->setRefreshInterval(1000);
    window->ConnectionTimer()->start();
    std::atomic<int> sent{0};
    std::thread clients([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (sent < manyPeers && sendAndClose(port, lineOf(sent), deadline))
            ++sent;
    });
    const qsizetype total = [] {
        qsizetype size = 0;
        for (int peer = 0; peer < manyPeers; ++peer)
            size += lineOf(peer).size();
        return size;
    }();
    // One client a tick would take over three minutes.
    EXPECT_TRUE(pumpUntil(
        [&] {
            return sent == manyPeers && window->core().RXBuffer()->DataLength() >= total &&
                   !window->tPort()->TCPisConnected();
        },
        30000));
    clients.join();
    EXPECT_EQ(sent, manyPeers);
    EXPECT_TRUE(window->core().link().PortOpen) << "a server stays connected";
    expectEveryLine(true, manyPeers);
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

// Client after client, each with a stretch of text longer than the view is wide and no line
// break: the view follows each to its end, and its scroll bar's thumb stands at the bottom with
// it, counting every line (the view's wrapped paragraphs are counted by their breaks until it
// lays them out).
TEST_F(ClosingPeersTest, AsAServerTheViewAndItsScrollBarFollowEveryClient)
{
    window->resize(700, 500);
    window->show();
    const quint16 port = listenOnAFreePort();
    ASSERT_TRUE(window->core().link().PortOpen);
    window->ConnectionTimer()->start();
    NewEditField *view = window->dataViews().txtData();
    ASSERT_EQ(view->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QScrollBar *bar = view->verticalScrollBar();
    for (int client = 0; client < 20; ++client) {
        const QByteArray text =
            "client " + QByteArray::number(client) + ": " + QByteArray(3000, char('a' + client));
        ASSERT_TRUE(sendAndClose(port, text)) << client;
        ASSERT_TRUE(pumpUntil([&] {
            return view->text(0, view->textLength()).endsWith(QString::fromLatin1(text)) &&
                   window->tPort()->TCPisListening();
        })) << client;
        QCoreApplication::sendPostedEvents();
        view->viewport()->repaint();
        EXPECT_TRUE(view->viewport()->rect().contains(view->cursorRect())) << client;
        EXPECT_EQ(bar->value(), bar->maximum()) << client;
        EXPECT_GE(bar->maximum() + bar->pageStep(), view->document()->lineCount()) << client;
    }
}
