/*
 * Tests DataConnection as TCP client and server and as Null connection, along with its defaults
 * and the reading of ping's output. The fixture records ping calls instead of running them, and
 * the peers are on the loopback address. A client's Connect pings the host, then waits for the
 * socket while the event loop runs, so timers and even a Close can interrupt it. Later news comes
 * as signals, which is why the tests turn the loop before they count them. A server's Connect
 * returns once it listens, and the owner calls it again after a client has dropped.
 */
#include "FreePort.h"
#include "connection/DataConnection.h"

#include "FakeSerialLines.h"
#include "LoopbackClient.h"
#include "LoopbackServer.h"
#include "TestHelpers.h"
#include "UnansweringListener.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTimer>

#include <limits>

#include <gtest/gtest.h>

namespace {

// Records ping calls instead of running ping; answers as a reachable host unless told otherwise.
class TcpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Stands in for running ping: it notes what it was called with and answers with the text
        // that pingOutput holds at that moment, so a test can change the answer before it
        // connects.
        DataConnection::setPingRunner([this](const QStringList &arguments, int timeout) {
            pings << arguments;
            pingTimeouts << timeout;
            return pingOutput;
        });
        connection.setConnectionType(DataConnection::TCP);
        connection.setTCPAddress(QStringLiteral("127.0.0.1"));
        // Server tests listen on loopback alone, so no program on another machine can take the one
        // client's place.
        connection.setTCPListenAddress(QHostAddress::LocalHost);
    }
    // The runner is static and holds a pointer to this fixture. Left in place, a later Connect
    // would write into a destroyed object.
    void TearDown() override { DataConnection::setPingRunner({}); }

    QList<QStringList> pings;
    QList<int> pingTimeouts;
    QString pingOutput = QStringLiteral("--- 127.0.0.1 ping statistics ---\n"
                                        "1 packets transmitted, 1 received, 0% packet loss\n");
    DataConnection connection;
};

TEST_F(TcpTest, ClientReachesEchoServerAndGetsItsBytesBack)
{
    LoopbackServer server;
    connection.setTCPPort(server.port());
    QSignalSpy connected(&connection, &DataConnection::Connected);
    QSignalSpy errors(&connection, &DataConnection::Error);
    ASSERT_TRUE(connection.Connect());
    EXPECT_TRUE(connection.TCPisConnected());
    EXPECT_EQ(connection.TCPLastErrorCode(), 0);
    EXPECT_EQ(connection.TCPRemoteAddress(), "127.0.0.1");
    EXPECT_EQ(connected.count(), 1);
    ASSERT_EQ(pings.size(), 1);
    // The 3 after "-w" is the default time-out in seconds. The "--" ends the options, so whatever
    // follows is taken as the host.
    EXPECT_EQ(pings[0], (QStringList{"-c", "1", "-w", "3", "--", "127.0.0.1"}));

    // Since 7 is odd, i * 7 cut to one byte runs through all 256 values before it repeats: i = 37
    // gives 259, stored as 3. Zero and control bytes are thus covered, and a lost or swapped byte
    // breaks the pattern.
    QByteArray payload(100000, '\0');
    for (int i = 0; i < payload.size(); ++i)
        payload[i] = char(i * 7);
    QByteArray back;
    QObject::connect(&connection, &DataConnection::DataReceived,
                     [&] { back += connection.ReadAll(); });
    connection.Write(payload);
    connection.Flush();
    // The wait ends at "at least" the full size, so surplus bytes end it too and then fail the
    // comparison below instead of running into a time-out.
    ASSERT_TRUE(pumpUntil([&] { return back.size() >= payload.size(); }));
    EXPECT_TRUE(back == payload);
    EXPECT_EQ(server.received().size(), payload.size());
    EXPECT_TRUE(errors.isEmpty());

    connection.Close();
    EXPECT_FALSE(connection.TCPisConnected());
}

TEST_F(TcpTest, LooksAheadAndReadsInParts)
{
    LoopbackServer server;
    connection.setTCPPort(server.port());
    ASSERT_TRUE(connection.Connect());
    connection.Write("abcdef");
    ASSERT_TRUE(pumpUntil([&] { return connection.RXBytesAvailable() == 6; }));
    // Looking ahead takes nothing out of the buffer: Read still gets "ab" from its start
    // afterwards.
    EXPECT_EQ(connection.LookAhead(), "abcdef");
    EXPECT_EQ(connection.Read(2), "ab");
    // EndOfFile tells whether bytes are waiting, not whether the peer is gone. It turns true below
    // although the connection is still open.
    EXPECT_FALSE(connection.EndOfFile());
    EXPECT_EQ(connection.ReadAll(), "cdef");
    EXPECT_TRUE(connection.EndOfFile());
    EXPECT_EQ(connection.TXBytesLeftToSend(), 0);
}

TEST_F(TcpTest, TotalPingLossStillTriesTheConnect)
{
    // A host may ignore pings and still accept connections, so a total loss must not end the
    // attempt.
    pingOutput = QStringLiteral("--- 127.0.0.1 ping statistics ---\n"
                                "1 packets transmitted, 0 received, 100% packet loss\n");
    LoopbackServer server;
    connection.setTCPPort(server.port());
    EXPECT_TRUE(connection.Connect());
    EXPECT_TRUE(connection.TCPisConnected());
}

TEST_F(TcpTest, RefusedPortReturnsCodeWithinTimeout)
{
    // Nothing listens on this port, so the system refuses the connect at once.
    connection.setTCPPort(freePort());
    connection.setConnectionTimeout(2);
    QSignalSpy errors(&connection, &DataConnection::Error);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(connection.Connect());
    // Below the two-second time-out, so it was the refusal that ended the attempt and not the
    // clock.
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_FALSE(connection.TCPisConnected());
    // A refusal leaves a code, while a time-out leaves 0, as the next test shows. The code is how
    // a caller tells the two apart.
    EXPECT_EQ(connection.TCPLastErrorCode(), 22);
    // A signal queued by the failed attempt would arrive only now, so the loop must turn before
    // the check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(errors.isEmpty()) << "a failed connect raises nothing";
}

TEST_F(TcpTest, UnansweredConnectTimesOutWithCodeZero)
{
    UnansweringListener listener;
    connection.setTCPPort(listener.port());
    connection.setConnectionTimeout(1);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(connection.Connect());
    const qint64 elapsed = clock.elapsed();
    // The time-out is one second. The lower bound leaves a little room for coarse timers, the
    // upper one for a busy machine.
    EXPECT_GE(elapsed, 900);
    EXPECT_LT(elapsed, 3000);
    EXPECT_FALSE(connection.TCPisConnected());
    EXPECT_EQ(connection.TCPLastErrorCode(), 0);
    EXPECT_EQ(pingTimeouts, QList<int>{1});
}

// A time-out from a settings file once overflowed its milliseconds and made the wait endless.
TEST_F(TcpTest, TimeOutIsHeldToItsLimitsBeforeAnyWait)
{
    // Values are held between 1 and 3600 seconds. Unchecked, 3000000 seconds would be 3000000000
    // milliseconds, more than the 2147483647 that a 32-bit int can hold.
    const struct
    {
        int given;
        int kept;
    } cases[] = {{3000000, 3600}, {std::numeric_limits<int>::max(), 3600}, {0, 1}, {-7, 1},
                 {5, 5},          {std::numeric_limits<int>::min(), 1}};
    for (const auto &c : cases) {
        connection.setConnectionTimeout(c.given);
        EXPECT_EQ(connection.ConnectionTimeout(), c.kept) << c.given;
    }
    LoopbackServer server;
    connection.setTCPPort(server.port());
    connection.setConnectionTimeout(3000000);
    EXPECT_TRUE(connection.Connect());
    // Ping receives the limited value as well, not the 3000000 that was set.
    EXPECT_EQ(pingTimeouts, QList<int>{3600});
}

// While a host keeps the connect waiting, timers and sockets of the rest of the program go on;
// a second attempt meanwhile is refused, and closing ends the wait.
TEST_F(TcpTest, ConnectWaitLetsTheEventLoopRun)
{
    UnansweringListener listener;
    connection.setTCPPort(listener.port());
    connection.setConnectionTimeout(1);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(50);
    // Starts as true, so the test also fails if the timer never fires during the wait.
    bool secondAttempt = true;
    // Fires inside the first Connect, which is still waiting. The nested call must return false at
    // once and leave the first attempt alone.
    QTimer::singleShot(200, [&] { secondAttempt = connection.Connect(); });
    EXPECT_FALSE(connection.Connect());
    // One second holds about 20 ticks of 50 ms. Asking for 8 allows for a slow machine, while a
    // Connect that blocked the loop would give none.
    EXPECT_GE(ticks, 8);
    EXPECT_FALSE(secondAttempt);
    EXPECT_FALSE(connection.TCPisConnecting());

    QElapsedTimer clock;
    clock.start();
    QTimer::singleShot(100, [&] { connection.Close(); });
    EXPECT_FALSE(connection.Connect());
    // Less than the one-second time-out, which shows that Close ended the wait.
    EXPECT_LT(clock.elapsed(), 800);
    EXPECT_FALSE(connection.TCPisConnected());
}

TEST_F(TcpTest, ConnectionDeletedWhileConnectingEndsTheAttempt)
{
    UnansweringListener listener;
    // Created with new because the timer deletes it while its own Connect is still running. Once
    // Connect returns, the pointer is dead and only the returned value may be used. Connect in
    // turn must not touch its members after the wait without knowing that the object still exists.
    auto *doomed = new DataConnection;
    doomed->setConnectionType(DataConnection::TCP);
    doomed->setTCPAddress(QStringLiteral("127.0.0.1"));
    doomed->setTCPPort(listener.port());
    doomed->setConnectionTimeout(2);
    QTimer::singleShot(100, [doomed] { delete doomed; });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(doomed->Connect());
    // Shorter than the two-second time-out, so the deletion itself ended the attempt.
    EXPECT_LT(clock.elapsed(), 1500);
}

TEST_F(TcpTest, InvalidEndpointRunsNoCommand)
{
    // Each row breaks one thing only: a bad host gives 103, a port outside 1 to 65535 gives 107.
    const struct
    {
        const char *host;
        int port;
        int code;
    } cases[] = {{"host;reboot", 23, 103}, {"$(reboot)", 23, 103}, {"`reboot`", 23, 103},
                 {"-c9", 23, 103},         {"", 23, 103},          {"127.0.0.1", 0, 107},
                 {"127.0.0.1", 70000, 107}};
    for (const auto &c : cases) {
        connection.setTCPAddress(QString::fromUtf8(c.host));
        connection.setTCPPort(c.port);
        EXPECT_FALSE(connection.Connect()) << c.host;
        EXPECT_EQ(connection.TCPLastErrorCode(), c.code) << c.host;
    }
    // The endpoint is checked before ping is called, so no refused host gets as far as a command
    // line. Ping, which can be called on its own, makes the same check and answers -1.
    EXPECT_TRUE(pings.isEmpty());
    EXPECT_EQ(DataConnection::Ping(QStringLiteral("a;b"), 1), -1);
    EXPECT_TRUE(pings.isEmpty());
}

TEST_F(TcpTest, RemoteCloseIsCode102)
{
    LoopbackServer server;
    connection.setTCPPort(server.port());
    ASSERT_TRUE(connection.Connect());
    // Connect can return before the server has taken the client in, and until then there is
    // nothing for it to drop.
    ASSERT_TRUE(server.waitForClient());
    QSignalSpy errors(&connection, &DataConnection::Error);
    server.dropClient();
    ASSERT_TRUE(pumpUntil([&] { return !errors.isEmpty(); }));
    EXPECT_EQ(errors.at(0).at(0).toInt(), 102);
    EXPECT_EQ(connection.TCPLastErrorCode(), 102);
}

TEST_F(TcpTest, PollSchedulesOneDataEventPerPollWithBytesWaiting)
{
    LoopbackServer server;
    connection.setTCPPort(server.port());
    ASSERT_TRUE(connection.Connect());
    QSignalSpy data(&connection, &DataConnection::DataReceived);
    // With no bytes waiting, a poll must not announce any.
    connection.Poll();
    QCoreApplication::processEvents();
    EXPECT_EQ(data.count(), 0);

    connection.Write("hi");
    ASSERT_TRUE(pumpUntil([&] { return connection.RXBytesAvailable() == 2; }));
    // Counted only now, because the arrival of the two bytes may already have raised the signal
    // while the loop was turning.
    const int before = int(data.count());
    connection.Poll();
    connection.Poll();
    EXPECT_EQ(data.count(), before) << "deferred to the event loop";
    QCoreApplication::processEvents();
    // Two polls give two signals: they are queued one by one and not merged.
    EXPECT_EQ(data.count(), before + 2);
}

TEST_F(TcpTest, ServerAcceptsOneClientReportsItsDropAndListensAgain)
{
    connection.setTCPisServer(true);
    connection.setTCPPort(freePort());
    QSignalSpy connected(&connection, &DataConnection::Connected);
    QSignalSpy errors(&connection, &DataConnection::Error);
    ASSERT_TRUE(connection.Connect());
    // For a server, success means that it listens. There is no client yet, and no host to ping.
    EXPECT_TRUE(connection.TCPisListening());
    EXPECT_FALSE(connection.TCPisConnected());
    EXPECT_TRUE(pings.isEmpty());

    LoopbackClient first;
    ASSERT_TRUE(first.connectTo(quint16(connection.TCPPort())));
    ASSERT_TRUE(pumpUntil([&] { return connected.count() == 1; }));
    EXPECT_TRUE(connection.TCPisConnected());
    // Taking clients in is stopped by the owner, not by the connection itself. The accepted client
    // is not affected, as the exchange below shows.
    connection.setTCPisListening(false); // as the owner does on Connected

    LoopbackClient second;
    // The result is left unchecked: what matters is that this client does not end up connected.
    second.connectTo(quint16(connection.TCPPort()), 1000);
    EXPECT_TRUE(second.waitForDisconnect()) << "one client at a time";

    first.send("to server");
    ASSERT_TRUE(pumpUntil([&] { return connection.RXBytesAvailable() == 9; }));
    EXPECT_EQ(connection.ReadAll(), "to server");
    connection.Write("to client");
    ASSERT_TRUE(first.waitForBytes(9));
    EXPECT_EQ(first.received(), "to client");

    first.close();
    ASSERT_TRUE(pumpUntil([&] { return !errors.isEmpty(); }));
    EXPECT_EQ(errors.at(0).at(0).toInt(), 102);

    // Connect is called again on the same object without a Close in between, so it has to clear
    // away the dropped client itself.
    ASSERT_TRUE(connection.Connect()); // what the owner does after a dropped client
    EXPECT_TRUE(connection.TCPisListening());
    LoopbackClient third;
    ASSERT_TRUE(third.connectTo(quint16(connection.TCPPort())));
    // The spy has counted since the start, so 2 stands for the first and third clients and shows
    // that the second raised no signal.
    ASSERT_TRUE(pumpUntil([&] { return connected.count() == 2; }));
    third.send("again");
    ASSERT_TRUE(pumpUntil([&] { return connection.RXBytesAvailable() == 5; }));
}

TEST_F(TcpTest, ServerCloseWithoutClientStopsListening)
{
    connection.setTCPisServer(true);
    // Kept in a variable so that the client below tries the very port that was just closed.
    const quint16 port = freePort();
    connection.setTCPPort(port);
    ASSERT_TRUE(connection.Connect());
    connection.Close();
    EXPECT_FALSE(connection.TCPisListening());
    LoopbackClient client;
    EXPECT_FALSE(client.connectTo(port, 500));
}

TEST_F(TcpTest, ServerOnPortInUseFails)
{
    QTcpServer holder;
    // Port 0 lets the system choose a free one. The holder sits on the same address as the
    // fixture's server and lives to the end of the test, so the two must collide.
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    connection.setTCPisServer(true);
    connection.setTCPPort(holder.serverPort());
    EXPECT_FALSE(connection.Connect());
    EXPECT_EQ(connection.TCPLastErrorCode(), 105);
    EXPECT_FALSE(connection.TCPisListening());
}

TEST(NullConnection, AcceptsEverythingDeliversNothing)
{
    DataConnection connection;
    // The fake notes each call made to it. It is shared, so the test can still look at it after
    // the connection has used it, and its empty list shows that not even SetBreak reached a line
    // driver.
    auto lines = std::make_shared<FakeSerialLines>();
    connection.setLineDriver(lines);
    connection.setConnectionType(DataConnection::Null);
    QSignalSpy data(&connection, &DataConnection::DataReceived);
    QSignalSpy errors(&connection, &DataConnection::Error);
    QSignalSpy connected(&connection, &DataConnection::Connected);
    EXPECT_TRUE(connection.Connect());
    connection.Write("discarded");
    connection.Flush();
    connection.Poll();
    connection.SetBreak();
    connection.ClearBreak();
    connection.LeaveDTROnClose();
    connection.XmitWait();
    EXPECT_EQ(connection.Read(5), "");
    EXPECT_EQ(connection.ReadAll(), "");
    EXPECT_EQ(connection.LookAhead(), "");
    EXPECT_TRUE(connection.EndOfFile());
    EXPECT_EQ(connection.RXBytesAvailable(), 0);
    EXPECT_EQ(connection.TXBytesLeftToSend(), 0);
    connection.Close();
    // Poll raises its signal through the event loop, so a stray one would show up only after this
    // turn.
    QCoreApplication::processEvents();
    EXPECT_TRUE(data.isEmpty());
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(connected.isEmpty());
    EXPECT_TRUE(lines->calls.isEmpty());
    EXPECT_FALSE(connection.isOpen());
}

TEST(DataConnectionDefaults, AsTheWindowFindsThem)
{
    DataConnection connection;
    EXPECT_EQ(connection.ConnectionType(), DataConnection::Serial);
    // In seconds; a client that sets no time-out passes this 3 on to ping.
    EXPECT_EQ(connection.ConnectionTimeout(), 3);
    EXPECT_EQ(connection.TCPAddress(), "");
    EXPECT_EQ(connection.TCPPort(), 0);
    EXPECT_FALSE(connection.TCPisServer());
    EXPECT_FALSE(connection.TCPisListening());
    EXPECT_FALSE(connection.TCPisConnected());
    EXPECT_EQ(connection.TCPLastErrorCode(), 0);
    EXPECT_EQ(connection.TCPRemoteAddress(), "");
}

TEST(Ping, VerdictFromOutput)
{
    // Without a statistics line the verdict is -1, with total loss 0, otherwise 1. "100% packet
    // loss" also ends in "0% packet loss", so a plain search for the latter would take a silent
    // host for a reachable one. The loss may be written with a decimal too.
    const struct
    {
        const char *output;
        int result;
    } cases[] = {
        {"--- h ping statistics ---\n1 packets transmitted, 1 received, 0% packet loss", 1},
        {"--- h ping statistics ---\n1 packets transmitted, 0 received, 100% packet loss", 0},
        {"--- h ping statistics ---\n1 packets transmitted, 0 received, 100.0% packet loss", 0},
        {"ping: unknown host h", -1},
        {"", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DataConnection::PingResult(QString::fromUtf8(c.output)), c.result) << c.output;
}

TEST(Ping, RunsPingWithAnArgumentList)
{
    // Whether ping may send here or not, it ends within its deadline and gives a verdict.
    QElapsedTimer clock;
    clock.start();
    const int result = DataConnection::Ping(QStringLiteral("127.0.0.1"), 1);
    // No runner is set here, so the real command is used. 0 is not accepted: loopback answers if
    // ping can send at all, and if it cannot, there are no statistics to read.
    EXPECT_TRUE(result == 1 || result == -1) << result;
    // Well above the one-second deadline, to allow for a slow start of the process.
    EXPECT_LT(clock.elapsed(), 5000);
}

} // namespace
