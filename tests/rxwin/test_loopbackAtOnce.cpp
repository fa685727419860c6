// A window that loops received data back answers as the bytes come, not at its next tick: the
// connection timer is stopped in these tests, so nothing but the data event can run the receive
// step. Every other window still reads at its tick.
#include "LoopbackServer.h"
#include "PtyPair.h"
#include "TerminalFactory.h"

#include "connection/DataConnection.h"
#include "controls/NewEditField.h"
#include "core/TerminalCore.h"
#include "platform/CooperativeThread.h"
#include "receive/CircularStringBuffer.h"
#include "terminal/window/WindowConnection.h"
#include "terminal/window/WindowDataViews.h"
#include "terminal/window/winTerm.h"

#include <QElapsedTimer>
#include <QScrollBar>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include <poll.h>
#include <unistd.h>

namespace {

// The peer of the window's connection: the master side of a pty, or a TCP server's client.
class Peer
{
public:
    virtual ~Peer() = default;
    // Opens the window's connection to this peer.
    virtual bool connect(winTerm *w) = 0;
    virtual void send(const QByteArray &data) = 0;
    // Everything that came back within timeoutMs, once count bytes have come.
    virtual QByteArray receive(qint64 count, int timeoutMs = 5000) = 0;
};

class PtyPeer : public Peer
{
public:
    bool connect(winTerm *w) override
    {
        DataConnection *port = w->tPort();
        port->setConnectionType(DataConnection::Serial);
        port->setDevice(mPty.slavePath());
        w->core().link().PortOpen = port->Connect();
        return w->core().link().PortOpen;
    }
    void send(const QByteArray &data) override { mPty.writeMaster(data); }
    QByteArray receive(qint64 count, int timeoutMs) override
    {
        return mPty.readMaster(count, timeoutMs);
    }

    PtyPair mPty;
};

class TcpPeer : public Peer
{
public:
    TcpPeer()
        : mServer(false)
    {
        DataConnection::setPingRunner([](const QStringList &, int) { return QString(); });
    }
    ~TcpPeer() override { DataConnection::setPingRunner({}); }
    bool connect(winTerm *w) override
    {
        DataConnection *port = w->tPort();
        port->setConnectionType(DataConnection::TCP);
        port->setTCPAddress(QStringLiteral("127.0.0.1"));
        port->setTCPPort(mServer.port());
        w->core().link().PortOpen = port->Connect();
        return w->core().link().PortOpen && mServer.waitForClient();
    }
    void send(const QByteArray &data) override { mServer.sendToClient(data); }
    QByteArray receive(qint64 count, int timeoutMs) override
    {
        mServer.waitForBytes(mReceived + count, timeoutMs);
        const QByteArray all = mServer.received();
        const QByteArray fresh = all.mid(mReceived);
        mReceived = all.size();
        return fresh;
    }

    LoopbackServer mServer;
    qint64 mReceived = 0;
};

enum class Kind { Pty, Tcp };

class LoopbackAtOnce : public ::testing::TestWithParam<Kind>
{
protected:
    void SetUp() override
    {
        if (GetParam() == Kind::Pty)
            peer = std::make_unique<PtyPeer>();
        else
            peer = std::make_unique<TcpPeer>();
        w = factory.open();
        w->ConnectionTimer()->stop(); // no tick: only the data event can read
        w->DeviceMonitor()->stop();
        ASSERT_TRUE(peer->connect(w));
    }

    TerminalFactory factory;
    std::unique_ptr<Peer> peer;
    winTerm *w = nullptr;
};

TEST_P(LoopbackAtOnce, EchoesWithoutWaitingForTheTick)
{
    w->core().settings().receive.LoopbackRXData = true;
    const QByteArray sent("0123456789abcdef");
    peer->send(sent);
    EXPECT_EQ(peer->receive(sent.size()), sent);
    // The whole chain ran: counted, in the ring buffer, and the view shows it once due.
    EXPECT_EQ(w->core().counters().ByteCountRX, quint64(sent.size()));
    EXPECT_EQ(w->core().RXBuffer()->Data(), sent);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return w->dataViews().txtData()->toPlainText() == sent; }, 5000));
    // A second block is answered just the same, once.
    peer->send("more");
    EXPECT_EQ(peer->receive(4), QByteArray("more"));
    QTest::qWait(50);
    EXPECT_EQ(peer->receive(0, 0), QByteArray());
    EXPECT_EQ(w->core().counters().ByteCountRX, quint64(sent.size() + 4));
}

// Under the direct display, a flood's block spaces the steps that follow it; nothing is lost or
// reordered, in the echo or in the view.
TEST_P(LoopbackAtOnce, DirectDisplayEchoesAFloodAndWhatFollowsInOrder)
{
    w->core().settings().receive.LoopbackRXData = true;
    w->core().settings().receive.DirectRXtoTextDisplay = true;
    QByteArray flood;
    for (int i = 0; flood.size() < 200000; ++i)
        flood += "flood line " + QByteArray::number(i) + "\n";
    peer->send(flood);
    peer->send("tail\n");
    const QByteArray back = peer->receive(flood.size() + 5, 10000);
    EXPECT_EQ(back.size(), flood.size() + 5);
    EXPECT_TRUE(back == flood + "tail\n");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return w->dataViews().txtData()->toPlainText().endsWith(QStringLiteral("tail\n")); },
        5000));
    EXPECT_EQ(w->core().counters().ByteCountRX, quint64(flood.size() + 5));
}

TEST_P(LoopbackAtOnce, WithoutLoopBackTheTickStillReads)
{
    peer->send("held");
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->core().flow().RXDataAvailable; }, 5000));
    QTest::qWait(100);
    EXPECT_EQ(w->core().counters().ByteCountRX, 0u);
    w->connection().ConnectionTimerAction();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            w->connection().ConnectionTimerAction();
            return w->core().counters().ByteCountRX == 4;
        },
        5000));
    EXPECT_EQ(w->core().RXBuffer()->Data(), QByteArray("held"));
}

// The full redraw of a block read as it comes waits for the refresh interval; a move to the top
// that the block asks for comes after that redraw, not before it (where the redraw's scroll to
// the end would undo it).
TEST_P(LoopbackAtOnce, TheRedrawFollowsAndTheHomeComesAfterIt)
{
    w->core().settings().receive.LoopbackRXData = true;
    w->core().settings().rules.EnableETX = true;
    w->resize(500, 300);
    w->show();
    QByteArray lines;
    for (int i = 0; i < 200; ++i)
        lines += "line " + QByteArray::number(i) + "\r\n";
    lines += '\x03';
    peer->send(lines);
    ASSERT_EQ(peer->receive(lines.size()).size(), lines.size());
    QScrollBar *bar = w->dataViews().txtData()->verticalScrollBar();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return w->dataViews().txtData()->toPlainText().contains(QStringLiteral("line 199"));
        },
        5000));
    QCoreApplication::processEvents();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), 0);
}

// The transmit thread polls the connection in its waits, and the data event may come from
// inside that poll: the receive step must not run inside the thread's run, only after it. (A
// socket reads on its own notifier; a serial port's poll reads and raises the event itself.)
// Only a serial port raises its data event from a poll.
class LoopbackAtOnceOnAPort : public LoopbackAtOnce
{
};

TEST_P(LoopbackAtOnceOnAPort, DataSeenInsideATransmitRunWaitsForTheMainLoop)
{
    PtyPair &pty = static_cast<PtyPeer &>(*peer).mPty;
    w->core().settings().receive.LoopbackRXData = true;
    quint64 countInside = 99;
    bool ran = false;
    Platform::CooperativeThread thread;
    int eventsInside = 0;
    QObject::connect(w->tPort(), &DataConnection::DataReceived, w, [&] { ++eventsInside; });
    thread.setRun([&](Platform::CooperativeThread &t) -> QCoro::Task<> {
        // Nothing turns the event loop in here: the poll is what finds the bytes (the port's
        // reader may have taken them from the device first; the poll hands them over).
        pty.writeMaster("abc");
        QElapsedTimer clock;
        clock.start();
        while (eventsInside == 0 && clock.elapsed() < 5000) {
            w->tPort()->Poll();
            if (eventsInside == 0)
                ::usleep(1000);
        }
        countInside = w->core().counters().ByteCountRX;
        co_await t.yield();
        ran = true;
    });
    ASSERT_TRUE(thread.start());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran; }, 5000));
    EXPECT_EQ(countInside, 0u);
    EXPECT_EQ(peer->receive(3), QByteArray("abc"));
    EXPECT_EQ(w->core().counters().ByteCountRX, 3u);
}

const auto kindName = [](const ::testing::TestParamInfo<Kind> &info) {
    return info.param == Kind::Pty ? "Pty" : "Tcp";
};
INSTANTIATE_TEST_SUITE_P(Connections, LoopbackAtOnce, ::testing::Values(Kind::Pty, Kind::Tcp),
                         kindName);
INSTANTIATE_TEST_SUITE_P(Connections, LoopbackAtOnceOnAPort, ::testing::Values(Kind::Pty),
                         kindName);

} // namespace
