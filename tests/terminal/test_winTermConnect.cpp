/*
 * Drives a terminal window through connecting, failing, losing its peer, reconnecting and closing,
 * over the null port, TCP on the loopback address and a pseudo-terminal. Each test writes the
 * connection settings first and then calls DoConnect, which reads them. The outcome is read from
 * the link state, the lamps and the log of dialogs shown. Several tests call ConnectionTimerAction
 * themselves, because a closed connection and the lamps are dealt with in that tick.
 */
#include "ConnectFixture.h"
#include "FreePort.h"

#include "LoopbackServer.h"
#include "UnansweringListener.h"
#include "controls/LED.h"
#include "core/TerminalCore.h"
#include "terminal/window/WindowConnection.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cerrno>
#include <termios.h>

namespace {

// A port on 127.0.0.1 that nobody listens on right now.
QString clientName(quint16 port)
{
    // Builds only the name that makes the window a TCP client; whether anybody listens on the port
    // is up to the caller.
    return QStringLiteral("TCP:127.0.0.1:%1").arg(port);
}

} // namespace

TEST_F(ConnectTest, NullConnectsAtOnceWithLineLampsDisabled)
{
    window->core().settings().connection.PortName = QStringLiteral("null");
    window->connection().DoConnect();
    EXPECT_TRUE(window->core().link().PortOpen);
    EXPECT_EQ(window->tPort()->ConnectionType(), DataConnection::Null);
    // A lamp state of -1 means disabled. The null port has no modem lines to show, yet its RX and
    // TX lamps are on at once, without a peer.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(window->LEDStat(i)->State(), -1) << i;
    EXPECT_EQ(window->LEDRX()->State(), 1);
    EXPECT_EQ(window->LEDTX()->State(), 1);
    EXPECT_TRUE(factory.dialogs().entries().isEmpty());
}

TEST_F(ConnectTest, TcpServerConnectsWhenListeningAndLampsWaitForTheClient)
{
    const quint16 port = listenOnAFreePort();
    // For a server the port counts as open as soon as it listens, before any client has come.
    ASSERT_TRUE(window->core().link().PortOpen);
    EXPECT_TRUE(window->tPort()->TCPisListening());
    EXPECT_EQ(window->LEDRX()->State(), -1);
    EXPECT_EQ(window->LEDTX()->State(), -1);

    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    // Listening ends when a client is taken, so this is the sign that the window has its peer. The
    // lamps are looked at only after the tick that follows.
    ASSERT_TRUE(waitFor([&] { return !window->tPort()->TCPisListening(); }));
    window->connection().ConnectionTimerAction();
    EXPECT_EQ(window->LEDRX()->State(), 1);
    EXPECT_EQ(window->LEDTX()->State(), 1);
}

TEST_F(ConnectTest, TcpClientReachesLoopbackServer)
{
    LoopbackServer server(false);
    window->core().settings().connection.PortName = clientName(server.port());
    window->connection().DoConnect();
    EXPECT_TRUE(window->core().link().PortOpen);
    // The window's own state is not enough here: the server must have seen the client too.
    EXPECT_TRUE(server.waitForClient());
    EXPECT_TRUE(window->core().link().LastConnectionErrorMessage.isEmpty());
}

TEST_F(ConnectTest, SerialOpensWithTheWindowsLineSettings)
{
    // The baud rate is stored as the number itself, but data bits as the number of a choice: 2
    // reaches the port as 7.
    window->core().settings().connection.BaudRate = 19200;
    window->core().settings().connection.DataBits = 2; // 7 bits
    window->core().settings().connection.Parity = 2;   // even
    window->core().settings().connection.StopBits = 2; // two
    window->core().settings().connection.FlowControlCTS = true;
    window->core().settings().connection.FlowControlXON = true;
    connectSerial();
    EXPECT_EQ(window->tPort()->deviceBaudRate(), 19200);
    termios tio{};
    // Read through the slave end of the pseudo-terminal, so these flags are what the driver holds,
    // not what the port object remembers.
    ASSERT_EQ(tcgetattr(pty.slaveFd(), &tio), 0);
    EXPECT_TRUE(tio.c_cflag & CSTOPB);
    EXPECT_TRUE(tio.c_cflag & CRTSCTS);
    EXPECT_TRUE(tio.c_iflag & IXON);
    // A pseudo-terminal forces 8 bits without parity; the port asked the driver for these.
    const Platform::SerialSettings &asked = window->tPort()->settings();
    EXPECT_EQ(asked.dataBits, 7);
    EXPECT_EQ(asked.parity, 2);
}

TEST_F(ConnectTest, ConnectFailuresAreReportedWithTheirReason)
{
    struct Case
    {
        QString portName;
        QString message;
        QString explanation;
    };
    const quint16 closed = freePort();
    const QList<Case> cases{
        {QStringLiteral("TCP:127.0.0.1:1:2"), QStringLiteral("Invalid TCP configuration."),
         QStringLiteral("Please specify a valid configuration via the Connection Settings.")},
        {clientName(closed), QStringLiteral("A TCP Connection error occured."), QString()},
    };
    for (const Case &c : cases) {
        // The log gathers dialogs across cases; without clearing it the second case would count
        // two.
        factory.dialogs().clear();
        window->core().settings().connection.PortName = c.portName;
        window->connection().DoConnect();
        EXPECT_FALSE(window->core().link().PortOpen) << c.portName.toStdString();
        const QList<QJsonObject> shown = factory.dialogs().entries();
        ASSERT_EQ(shown.size(), 1) << c.portName.toStdString();
        EXPECT_EQ(shown.at(0).value("message").toString(), c.message);
        // A case with an empty explanation leaves that field unchecked.
        if (!c.explanation.isEmpty()) {
            EXPECT_EQ(shown.at(0).value("explanation").toString(), c.explanation);
        }
        EXPECT_TRUE(shown.at(0).value("title").toString().startsWith("Brenvale - Warning ("));
    }
    EXPECT_FALSE(window->core().link().LastConnectionErrorMessage.isEmpty());
}

TEST_F(ConnectTest, MissingSerialPortAsksAndCancelOpensNothing)
{
    window->core().settings().connection.PortName = QStringLiteral("ttyNOSUCH9");
    // A leftover name, so that the last check can tell a cleared field from one that was never
    // set.
    window->core().link().CustomPortName = QStringLiteral("old");
    window->connection().DoConnect();
    EXPECT_FALSE(window->core().link().PortOpen);
    const QList<QJsonObject> shown = factory.dialogs().entries();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.at(0).value("message").toString(),
              "The current serial port selection is not valid.");
    // The default answer is the action button: pick another port.
    EXPECT_TRUE(window->core().link().CustomPortName.isEmpty());
}

TEST_F(ConnectTest, ScriptWithoutNotificationsFailsSilentlyButKeepsTheReason)
{
    // The same refused connection shows a dialog in the test of connect failures; here the running
    // script keeps it away, and the reason stays in the link state.
    window->core().flags().ScriptIsRunning = true;
    window->core().settings().connection.PortName = clientName(freePort());
    window->connection().DoConnect();
    EXPECT_FALSE(window->core().link().PortOpen);
    EXPECT_TRUE(factory.dialogs().entries().isEmpty());
    EXPECT_FALSE(window->core().link().LastConnectionErrorMessage.isEmpty());
}

TEST_F(ConnectTest, PeerCloseWithAutoReconnectReconnectsWithoutDialog)
{
    LoopbackServer server(false);
    window->core().settings().connection.AutoReconnect = true;
    window->core().settings().connection.AutoReconnectDelay = 50;
    window->core().settings().connection.PortName = clientName(server.port());
    window->connection().DoConnect();
    // A client's connect can succeed before the server has accepted it. Without this wait there
    // might be no client to drop yet.
    ASSERT_TRUE(server.waitForClient());
    server.dropClient();
    // The peer's close comes in through the event loop and is handled by a tick, so each round of
    // the wait runs one until the port is closed.
    ASSERT_TRUE(waitFor([&] {
        window->connection().ConnectionTimerAction();
        return !window->core().link().PortOpen;
    }));
    // Read straight after the wait, with no event loop in between, so the reconnect cannot have
    // run yet. The flag stands from the loss of the connection until the port is open again.
    EXPECT_TRUE(window->core().link().IsReconnect);
    ASSERT_TRUE(waitFor([&] { return window->core().link().PortOpen; }));
    EXPECT_FALSE(window->core().link().IsReconnect);
    // The count includes the dropped client: the first connection and the reconnect make 2.
    EXPECT_TRUE(waitFor([&] { return server.clientCount() == 2; }));
    EXPECT_TRUE(factory.dialogs().entries().isEmpty());
}

TEST_F(ConnectTest, PeerCloseWithoutAutoReconnectReportsAndLogsToTheView)
{
    LoopbackServer server(false);
    window->core().settings().connection.AutoReconnect = false;
    // With this on, the one error has to appear twice: as a dialog and as a line in the view.
    window->core().settings().connection.ErrorsLogToWindow = true;
    window->core().settings().connection.PortName = clientName(server.port());
    window->connection().DoConnect();
    ASSERT_TRUE(server.waitForClient());
    server.dropClient();
    ASSERT_TRUE(waitFor([&] {
        window->connection().ConnectionTimerAction();
        return !window->core().link().PortOpen;
    }));
    const QList<QJsonObject> shown = factory.dialogs().entries();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.at(0).value("message").toString(), "A TCP Connection Error Occured");
    EXPECT_EQ(shown.at(0).value("explanation").toString(), "102: Connection closed remotely");
    // The window title is escaped, since characters such as brackets or dots would otherwise act
    // as pattern syntax. The time is matched only by its shape, and the leading anchor allows
    // nothing in the view before the line.
    const QRegularExpression line(
        QStringLiteral("^-----> Brenvale - Warning \\(%1\\): \\d{4}-\\d\\d-\\d\\d "
                       "\\d\\d:\\d\\d:\\d\\d: A TCP Connection Error Occured 102: Connection "
                       "closed remotely\\n$")
            .arg(QRegularExpression::escape(window->WindowTitle())));
    EXPECT_TRUE(line.match(receivedText()).hasMatch()) << receivedText().toStdString();
    EXPECT_FALSE(window->core().link().IsReconnect);
}

// A device without modem-control lines (a pseudo-terminal answers their calls with ENOTTY) connects
// and disconnects as any other: the status bar shows no error afterwards.
TEST_F(ConnectTest, NormalDisconnectOfADeviceWithoutModemLinesShowsNoError)
{
    // Set before connecting, so that modem-line calls made while the port opens fail in the same
    // way.
    lines->failWith = ENOTTY;
    connectSerial();
    window->connection().ConnectionTimerAction();
    window->connection().CheckLineStates(true);
    // A second tick after the forced line check, so that an error left behind by the check would
    // be acted on before the port is tested for being open.
    window->connection().ConnectionTimerAction();
    ASSERT_TRUE(window->core().link().PortOpen);
    window->connection().DoDisconnect();
    window->connection().ConnectionTimerAction();
    EXPECT_EQ(window->labStatus(1)->text(), "Disconnected");
    EXPECT_TRUE(factory.dialogs().entries().isEmpty());
}

TEST_F(ConnectTest, UserDisconnectStopsRetries)
{
    // Held by pointer so that the server can be destroyed in the middle of the test.
    auto server = std::make_unique<LoopbackServer>(false);
    const quint16 port = server->port();
    window->core().settings().connection.AutoReconnect = true;
    window->core().settings().connection.AutoReconnectDelay = 20;
    window->core().settings().connection.PortName = clientName(port);
    window->connection().DoConnect();
    ASSERT_TRUE(server->waitForClient());
    server->dropClient();
    server.reset(); // nothing listens any more: every retry fails
    ASSERT_TRUE(waitFor([&] {
        window->connection().ConnectionTimerAction();
        return !window->core().link().PortOpen;
    }));
    // Gives the retries time to run and fail; the flag must still stand afterwards, because a
    // failed attempt does not end the reconnecting.
    QTest::qWait(100);
    EXPECT_TRUE(window->core().link().IsReconnect);
    ASSERT_NE(window->connection().ReconnectTimer(), nullptr);
    window->connection().DoDisconnect();
    EXPECT_FALSE(window->core().link().IsReconnect);
    EXPECT_FALSE(window->connection().ReconnectTimer()->isActive());
    // A second wait after the disconnect, so that an attempt that was still queued would show
    // itself.
    QTest::qWait(100);
    EXPECT_FALSE(window->core().link().PortOpen);
    EXPECT_TRUE(factory.dialogs().entries().isEmpty());
}

TEST_F(ConnectTest, ClosingTheWindowStopsAPendingReconnect)
{
    // Long enough that the next attempt is still pending when the window is closed.
    window->core().settings().connection.AutoReconnectDelay = 10000;
    window->core().settings().connection.PortName = clientName(freePort());
    // Set by hand, so that DoConnect takes this first attempt for a retry although nothing was
    // ever connected.
    window->core().link().IsReconnect = true;
    window->connection().DoConnect(); // fails quietly and schedules the next attempt
    ASSERT_TRUE(window->connection().ReconnectTimer() &&
                window->connection().ReconnectTimer()->isActive());
    // Closing may delete the timer along with the window. QPointer then turns null, which counts
    // as stopped below, where a plain pointer would dangle.
    QPointer<QTimer> timer = window->connection().ReconnectTimer();
    // Must be off before Close, or the window might stay open and the check would say nothing
    // about closing.
    window->core().settings().frame.PreventWindowClosure = false;
    window->Close();
    EXPECT_TRUE(!timer || !timer->isActive());
}

TEST_F(ConnectTest, StateTransitionsKeepClocksAndCounters)
{
    window->core().settings().connection.PortName = QStringLiteral("NULL");
    window->core().settings().connection.ResetStatisticsWhenPortOpens = false;
    window->connection().DoConnect();
    const QDateTime firstRun = window->core().link().TerminalRunTime;
    ASSERT_TRUE(firstRun.isValid());
    window->core().counters().ByteCountRX = 42;
    // Moves the start ten seconds back, which gives a connection of that length without waiting
    // for it.
    window->core().link().ConnectionTime = window->core().link().ConnectionTime.addSecs(-10);
    window->connection().DoDisconnect();
    // After a disconnect this field holds how long the connection lasted, kept as seconds from the
    // epoch, and not the moment it ended: about 10 here.
    EXPECT_NEAR(window->core().link().DisconnectionTime.toSecsSinceEpoch(), 10, 1);
    window->connection().DoConnect();
    EXPECT_EQ(window->core().counters().ByteCountRX, 42u);
    // The new connection goes on from the kept duration: its start is set about 10 seconds before
    // now, so the clock continues from 10 and not from 0.
    EXPECT_NEAR(QDateTime::currentSecsSinceEpoch() -
                    window->core().link().ConnectionTime.toSecsSinceEpoch(),
                10, 1);
    EXPECT_EQ(window->core().link().TerminalRunTime, firstRun);

    // The counter is still 42 at this point, so the 0 below can only come from the reset on
    // opening.
    window->core().settings().connection.ResetStatisticsWhenPortOpens = true;
    window->connection().DoDisconnect();
    window->connection().DoConnect();
    EXPECT_EQ(window->core().counters().ByteCountRX, 0u);
}

TEST_F(ConnectTest, DisconnectOnANeverConnectedWindowLeavesNoDuration)
{
    window->connection().DoDisconnect();
    // An invalid time means that there is no duration; one of zero seconds would be a valid time
    // at the epoch.
    EXPECT_FALSE(window->core().link().DisconnectionTime.isValid());
    EXPECT_FALSE(window->core().link().PortOpen);
}

// The connect wait lets the event loop run: the window may be closed meanwhile, and the attempt
// then ends at once, without a report and without touching the closed window.
TEST_F(ConnectTest, ClosingTheWindowWhileConnectingEndsTheAttempt)
{
    // The listener leaves the attempt waiting, so it is still under way when the window closes
    // after 200 ms.
    UnansweringListener listener;
    window->core().settings().connection.ConnectionTimeout = 3;
    window->core().settings().connection.PortName = clientName(listener.port());
    // The fixture's `window` is a plain pointer that dangles once the window is deleted; this one
    // turns null instead.
    const QPointer<winTerm> watched(window);
    // Fires inside DoConnect, from the event loop that runs during the connect wait.
    QTimer::singleShot(200, window, [this] { window->close(); });
    QElapsedTimer clock;
    clock.start();
    window->connection().DoConnect();
    // The bound lies between the close at 200 ms and the connection timeout, so an attempt that
    // waits for its timeout fails here.
    EXPECT_LT(clock.elapsed(), 2500);
    // Runs the pending deletions now that DoConnect has returned; only then can the pointer show
    // that the window is gone.
    TerminalFactory::flushDeletes();
    EXPECT_TRUE(watched.isNull());
    EXPECT_TRUE(factory.dialogs().entries().isEmpty());
}
