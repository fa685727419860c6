// Clients that write to a window whose peer reads nothing: what waits to be sent stays within
// its bound (the servers stop taking writes, the clients wait), and once the peer reads, every
// byte arrives in order.
#include "HoldingPeer.h"
#include "RemoteClient.h"
#include "ServerFixture.h"

#include "automation/ScriptEngine.h"
#include "core/TerminalCore.h"
#include "servers/BVHTTPServerSocket.h"
#include "servers/Remote_Socket.h"
#include "terminal/window/winTerm.h"
#include "transmit/TransmitThread.h"

#include <QElapsedTimer>
#include <QTcpSocket>

#include <memory>

namespace {

enum : quint8 { Write = 50 };

// Besides the bound and the one request that crossed it, a TCP connection keeps its own copy of
// what it has taken and not yet sent, up to this much.
constexpr qint64 connectionQueue = 512 * 1024;

// Bytes whose order shows: each piece of the given size names its number.
QByteArray numbered(int pieces, int size)
{
    QByteArray all;
    for (int i = 0; i < pieces; ++i) {
        QByteArray piece = "piece" + QByteArray::number(i) + "x";
        all += piece.repeated(size / piece.size() + 1).left(size);
    }
    return all;
}

class SendBacklogTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        ASSERT_TRUE(startBothServers());
        window = openWindow();
        window->core().settings().connection.PortName =
            QStringLiteral("TCP:127.0.0.1:%1").arg(peer.port());
        id = idOf(window);
        ASSERT_TRUE(engine().Connect(id));
        ASSERT_TRUE(peer.waitForClient());
    }

    // What the window holds to send: its queue, the run under way, the connection's queue.
    qint64 held() const
    {
        const TransmitThread *run = window->txThread();
        return window->core().tx().TxBuffer.size() + (run->isRunning() ? run->Data.size() : 0) +
               window->tPort()->TXBytesLeftToSend();
    }
    // The most held while the event loop runs for a while.
    qint64 mostHeldFor(int ms)
    {
        qint64 most = held();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            QTest::qWait(10);
            most = qMax(most, held());
        }
        return most;
    }

    HoldingPeer peer;
    winTerm *window = nullptr;
    qint64 id = -1;
};

} // namespace

TEST_F(SendBacklogTest, ARemoteClientWaitsWhileThePeerReadsNothing)
{
    constexpr int pieceSize = 60000;
    constexpr int pieces = 250; // 15 MB
    const QByteArray data = numbered(pieces, pieceSize);
    RemoteClient client;
    ASSERT_TRUE(client.connectTo(quint16(remotePort)));
    QByteArray frames;
    for (int i = 0; i < pieces; ++i)
        frames +=
            RemoteClient::frame(quint8(i), Write, quint8(id), data.mid(i * pieceSize, pieceSize));
    client.sendRaw(frames);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return held() >= ScriptEngine::sendBacklogLimit / 2; }, 20000));
    EXPECT_LE(mostHeldFor(1000),
              ScriptEngine::sendBacklogLimit + Remote_Packet::maxData + connectionQueue);

    peer.release();
    ASSERT_TRUE(peer.waitForBytes(data.size(), 60000)) << peer.received().size();
    EXPECT_TRUE(peer.received() == data);
    for (int i = 0; i < pieces; ++i) {
        const RemoteClient::Answer answer = client.waitForAnswer();
        ASSERT_TRUE(answer.arrived) << i;
        ASSERT_EQ(answer.packetId, quint8(i));
    }
}

TEST_F(SendBacklogTest, AnHttpClientsWriteWaitsForRoomAndIsAnsweredWhenThePeerReads)
{
    constexpr int pieceSize = 500000;
    constexpr int pieces = 24; // 12 MB
    const QByteArray data = numbered(pieces, pieceSize);
    const QByteArray head = "POST / HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(httpPort) +
                            "\r\nContent-Length: ";
    bool waited = false;
    for (int i = 0; i < pieces; ++i) {
        const QByteArray body = "WINID=" + QByteArray::number(id) +
                                "&CMD=Write&DATA=" + data.mid(i * pieceSize, pieceSize);
        QTcpSocket post;
        post.connectToHost(QStringLiteral("127.0.0.1"), quint16(httpPort));
        ASSERT_TRUE(post.waitForConnected(5000));
        post.write(head + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        QByteArray reply;
        const auto answered = [&] {
            reply += post.readAll();
            return post.state() == QAbstractSocket::UnconnectedState;
        };
        if (!QTest::qWaitFor(answered, 1500)) {
            // Held back: the queues are full, and stay within their bound meanwhile.
            waited = true;
            EXPECT_LE(mostHeldFor(300),
                      ScriptEngine::sendBacklogLimit + pieceSize + connectionQueue);
            peer.release();
            ASSERT_TRUE(QTest::qWaitFor(answered, 30000)) << i;
        }
        EXPECT_TRUE(reply.startsWith("HTTP/1.1 200 OK")) << i;
        EXPECT_LE(held(), ScriptEngine::sendBacklogLimit + pieceSize + connectionQueue) << i;
    }
    EXPECT_TRUE(waited);
    ASSERT_TRUE(peer.waitForBytes(data.size(), 30000)) << peer.received().size();
    EXPECT_TRUE(peer.received() == data);
}

// A write held while the queues are full gets no more than the request deadline: it is answered
// busy and has not run, so nothing of it is sent, and the client that came behind it is served.
TEST_F(SendBacklogTest, AnHttpWriteStillHeldAtTheDeadlineIsAnsweredBusyAndTakesNothing)
{
    constexpr int deadlineMs = 2000;
    app().httpSocket()->setRequestTimeout(deadlineMs);
    const QByteArray filler = numbered(8, 1024 * 1024);
    for (int i = 0; i < 8; ++i)
        engine().Write(id, filler.mid(i * 1024 * 1024, 1024 * 1024));
    ASSERT_TRUE(ScriptEngine::SendQueuesFull());

    const QByteArray host = "Host: 127.0.0.1:" + QByteArray::number(httpPort) + "\r\n";
    const auto request = [&](const QByteArray &head, const QByteArray &body) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QStringLiteral("127.0.0.1"), quint16(httpPort));
        EXPECT_TRUE(socket->waitForConnected(5000));
        socket->write(head + host + "Content-Length: " + QByteArray::number(body.size()) +
                      "\r\n\r\n" + body);
        return socket;
    };
    const auto answer = [](QTcpSocket &socket, QByteArray &reply, int timeoutMs) {
        return QTest::qWaitFor(
            [&] {
                reply += socket.readAll();
                return socket.state() == QAbstractSocket::UnconnectedState;
            },
            timeoutMs);
    };
    const QByteArray write = "WINID=" + QByteArray::number(id) + "&CMD=Write&DATA=";
    QElapsedTimer clock;
    clock.start();
    const auto held = request("POST / HTTP/1.1\r\n", write + "held-write");
    const auto behind = request("GET / HTTP/1.1\r\n", QByteArray());

    QByteArray heldReply, behindReply;
    ASSERT_TRUE(answer(*held, heldReply, deadlineMs + 10000));
    EXPECT_GE(clock.elapsed(), deadlineMs);
    EXPECT_TRUE(heldReply.startsWith("HTTP/1.1 503 ")) << heldReply.left(80).toStdString();
    ASSERT_TRUE(answer(*behind, behindReply, 10000));
    EXPECT_TRUE(behindReply.startsWith("HTTP/1.1 200 OK")) << behindReply.left(80).toStdString();

    // Once the peer reads, what was taken arrives whole, and of the busy write nothing.
    peer.release();
    // Room comes as the peer reads; a write sent before it would race the deadline, which a
    // busy machine may lose.
    ASSERT_TRUE(QTest::qWaitFor([] { return !ScriptEngine::SendQueuesFull(); }, 60000));
    const auto after = request("POST / HTTP/1.1\r\n", write + "after");
    QByteArray afterReply;
    ASSERT_TRUE(answer(*after, afterReply, 30000));
    EXPECT_TRUE(afterReply.startsWith("HTTP/1.1 200 OK")) << afterReply.left(80).toStdString();
    ASSERT_TRUE(peer.waitForBytes(filler.size() + 5, 30000)) << peer.received().size();
    EXPECT_TRUE(peer.received() == filler + "after") << peer.received().right(40).toStdString();
}
