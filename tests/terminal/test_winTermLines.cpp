/*
 * Checks how a window reacts to modem lines, line errors, breaks and serial ports that come and
 * go. The tests change the simulated device through lines and devices, then call the poll, the
 * connection timer action or the device monitor action by hand, so each step happens at a known
 * moment. Results are read from the lamps, the link and flow state, the dialogs and the received
 * text. Several effects need two steps, one to notice a change and one to show it, so the number
 * and order of these calls matter.
 */
#include "ConnectFixture.h"

#include "RecordingNotifier.h"
#include "controls/LED.h"
#include "core/TerminalCore.h"
#include "platform/CooperativeThread.h"
#include "terminal/window/WindowConnection.h"
#include "terminal/window/WindowTransmit.h"

#include <QElapsedTimer>
#include <QLabel>

#include <cmath>

namespace {

// A transmit thread that loops until killed, so suspend and resume can be seen.
std::unique_ptr<Platform::CooperativeThread> loopingThread()
{
    auto thread = std::make_unique<Platform::CooperativeThread>();
    // The loop has no end of its own, so a test must call kill() when done. The sleep is where the
    // coroutine gives up control; without it the loop would block everything else. The test keeps
    // ownership, and the window gets only a plain pointer.
    thread->setRun([](Platform::CooperativeThread &self) -> QCoro::Task<> {
        for (;;)
            co_await self.sleep(5);
    });
    thread->start();
    return thread;
}

} // namespace

TEST_F(ConnectTest, CtsHaltLightsTheTxLampRedAndReleasesIt)
{
    window->core().settings().connection.FlowControlCTS = true;
    // CTS is raised before connecting so that the window starts out free to send and the halt
    // below comes from a real change.
    lines->inputs = Platform::LineCTS;
    connectSerial();
    EXPECT_EQ(window->LEDStat(1)->State(), 0);
    EXPECT_FALSE(window->core().flow().TxFlowHaltedCTS);

    lines->inputs = 0;
    window->connection().ConnectionTimerAction();
    EXPECT_TRUE(window->core().flow().TxFlowHaltedCTS);
    EXPECT_EQ(window->LEDStat(1)->State(), 1);
    // The first call noticed the lost line; the TX lamp is checked after a second one.
    window->connection().ConnectionTimerAction();
    EXPECT_EQ(window->LEDTX()->State(), 21);

    // Nothing is really being sent, so the test marks data as held back. Releasing the halt must
    // clear this mark.
    window->core().flow().TxDataWaiting = true;
    lines->inputs = Platform::LineCTS;
    // Called directly instead of through the timer action, which would set the lamp back to 1
    // before its brief state 0 could be seen.
    window->connection().CheckLineStates(false);
    EXPECT_FALSE(window->core().flow().TxFlowHaltedCTS);
    EXPECT_FALSE(window->core().flow().TxDataWaiting);
    EXPECT_EQ(window->LEDTX()->State(), 0); // lit at once when held data can go
    window->connection().ConnectionTimerAction();
    EXPECT_EQ(window->LEDTX()->State(), 1);
}

TEST_F(ConnectTest, LineLampsAndLabelsFollowTheLines)
{
    window->core().settings().connection.FlowControlDTR = true;
    lines->inputs = Platform::LineDSR | Platform::LineRI;
    connectSerial();
    window->connection().ConnectionTimerAction();
    // RTS and DTR are driven high by the default states; DSR and RI come from the device.
    const int expected[6] = {0, 1, 0, 0, 1, 0};
    // State 0 is an active line, 1 an inactive one and -1 no connection. Lamps 0 and 2 are RTS and
    // DTR, lamp 1 is CTS, which is not raised here and so shows 1.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(window->LEDStat(i)->State(), expected[i]) << i;
    EXPECT_TRUE(window->labLineStat(0)->font().bold());
    EXPECT_FALSE(window->labLineStat(2)->font().bold()); // DTR flow control drives it
    EXPECT_TRUE(window->labTX()->font().bold());

    window->connection().DoDisconnect();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(window->LEDStat(i)->State(), -1) << i;
    EXPECT_FALSE(window->labLineStat(0)->font().bold());
    EXPECT_FALSE(window->labTX()->font().bold());
}

// An opened window has asked its connection to report modem-line changes.
TEST_F(ConnectTest, OpenedWindowHearsOfModemLineChanges)
{
    connectSerial();
    QStringList calls;
    // Serves as the connection's context. It is declared after the list and so destroyed before
    // it, which cuts the connection before a late signal could write to a list that is gone.
    QObject listening;
    QObject::connect(window, &winTerm::handlerCalled, &listening,
                     [&calls](const QString &name) { calls << name; });
    // Lets the port take in the lines as they are before DSR is raised. The single call expected
    // below then belongs to that one change.
    window->tPort()->Poll();
    lines->inputs = Platform::LineDSR;
    window->tPort()->Poll();
    EXPECT_EQ(calls.count("tPort_LineStateChanged"), 1);
}

TEST_F(ConnectTest, FramingErrorKeepsTheRxLampRedForOneSecond)
{
    connectSerial();
    lines->counts.framing = 1;
    window->tPort()->Poll();
    window->connection().ConnectionTimerAction(); // takes the error
    window->connection().ConnectionTimerAction(); // shows it
    EXPECT_EQ(window->LEDRX()->State(), 20);
    EXPECT_EQ(window->core().link().LastConnectionErrorMessage, "Framing Error");
    EXPECT_TRUE(window->core().link().PortOpen); // ignored by default
    // Moves the time of the error back instead of waiting. At 900 ms the lamp must still be red;
    // the further 200 ms below make 1100, past the one second limit.
    window->core().link().GotRXerrStamp -= 900;
    window->connection().ConnectionTimerAction();
    EXPECT_EQ(window->LEDRX()->State(), 20);
    window->core().link().GotRXerrStamp -= 200;
    window->connection().ConnectionTimerAction();
    EXPECT_EQ(window->LEDRX()->State(), 1);
}

TEST_F(ConnectTest, ReceiveErrorsAreIgnoredOrCloseByTheirSetting)
{
    // The ignore value is applied to break and framing errors alike. An empty explanation means
    // that no dialog may appear.
    struct Case
    {
        int code;
        bool ignore;
        bool staysOpen;
        QString explanation;
    };
    const QList<Case> cases{
        {103, true, true, {}},
        {103, false, false, "103: Break Condition"},
        {104, false, false, "104: Framing Error"},
        {25, false, true, {}},
    };
    for (const Case &c : cases) {
        factory.dialogs().clear();
        window->core().settings().connection.IgnoreBreakCondition = c.ignore;
        window->core().settings().connection.IgnoreFramingErrors = c.ignore;
        connectSerial();
        // Puts the code where ProcessError looks for it, so no real line error is needed. Code 25
        // keeps the port open even with ignore off and sets ioctlErrorOccured instead.
        window->core().link().LastSerialConnectionError = c.code;
        window->connection().ProcessError();
        EXPECT_EQ(window->core().link().PortOpen, c.staysOpen) << c.code;
        const QList<QJsonObject> shown = factory.dialogs().entries();
        if (c.explanation.isEmpty()) {
            EXPECT_TRUE(shown.isEmpty()) << c.code;
        } else {
            ASSERT_EQ(shown.size(), 1) << c.code;
            EXPECT_EQ(shown.at(0).value("message").toString(), "A Serial Port Error Occured");
            EXPECT_EQ(shown.at(0).value("explanation").toString(), c.explanation);
        }
        EXPECT_EQ(window->core().link().ioctlErrorOccured, c.code == 25);
        // Leaves the port closed and the ioctl flag cleared, so the next case starts from the same
        // state.
        window->connection().DoDisconnect();
        window->connection().ProcessError();
        EXPECT_FALSE(window->core().link().ioctlErrorOccured);
    }
}

TEST_F(ConnectTest, BreakSuspendsAndResumesTheTransmitThread)
{
    auto sender = loopingThread();
    window->transmit().setTxThreadHook(sender.get());
    connectSerial();
    window->connection().DoSetBreak();
    EXPECT_TRUE(window->core().flow().BreakIsSet);
    EXPECT_TRUE(lines->breakOn);
    // The thread is cooperative: it can only be suspended where it gives up control, so the event
    // loop has to run for a while before its state is read.
    QTest::qWait(20);
    EXPECT_EQ(sender->state(), Platform::CooperativeThread::ThreadState::Suspended);
    window->connection().ConnectionTimerAction();
    EXPECT_EQ(window->LEDTX()->State(), 0);
    window->connection().DoToggleBreak();
    EXPECT_FALSE(window->core().flow().BreakIsSet);
    EXPECT_FALSE(lines->breakOn);
    QTest::qWait(20);
    // A resumed thread may be running or asleep at this moment, so the test only rules out the
    // suspended state.
    EXPECT_NE(sender->state(), Platform::CooperativeThread::ThreadState::Suspended);
    sender->kill();
}

TEST_F(ConnectTest, BreakOnAClosedPortOnlyMarksIt)
{
    auto sender = loopingThread();
    window->transmit().setTxThreadHook(sender.get());
    window->connection().DoSetBreak();
    // Without an open port only the flag changes. The thread keeps running, and clearing the break
    // sends nothing to the device.
    EXPECT_TRUE(window->core().flow().BreakIsSet);
    QTest::qWait(20);
    EXPECT_NE(sender->state(), Platform::CooperativeThread::ThreadState::Suspended);
    window->connection().DoClearBreak();
    EXPECT_FALSE(window->core().flow().BreakIsSet);
    EXPECT_FALSE(lines->calls.contains("setBreak off"));
    sender->kill();
}

TEST_F(ConnectTest, SymbolTimeByFramingAndKind)
{
    struct Case
    {
        QString portName;
        int baud, dataBits, parity, stopBits;
        double micros;
    };
    // The settings are list positions, not bit counts: data bits 3 means 8 and 2 means 7. A symbol
    // is start, data, parity and stop bits, so 8N1 has 1 + 8 + 0 + 1 = 10 bits, about 1041.67 µs
    // at 9600 baud, and 7E2 has 1 + 7 + 1 + 2 = 11, about 1145.83 µs. The baud rate plays no part
    // for TCP and NULL.
    const QList<Case> cases{
        {"ttyTEST0", 9600, 3, 0, 0, 1.0e6 * 10 / 9600}, // 8N1
        {"ttyTEST0", 115200, 3, 0, 0, 1.0e6 * 10 / 115200},
        {"ttyTEST0", 9600, 2, 2, 2, 1.0e6 * 11 / 9600},   // 7E2
        {"ttyTEST0", 9600, 3, 0, 1, 1.0e6 * 10 / 9600},   // 1.5 stop bits count as 1
        {"TCP:127.0.0.1:23", 9600, 3, 0, 0, 10 / 1000.0}, // TCP
        {"NULL", 9600, 3, 0, 0, 0.0},
    };
    for (const Case &c : cases) {
        window->core().settings().connection.PortName = c.portName;
        window->core().settings().connection.BaudRate = c.baud;
        window->core().settings().connection.DataBits = c.dataBits;
        window->core().settings().connection.Parity = c.parity;
        window->core().settings().connection.StopBits = c.stopBits;
        ASSERT_TRUE(window->connection().SetupSerialPort()) << c.portName.toStdString();
        EXPECT_NEAR(window->connection().SymbolTime(), c.micros, 0.01) << c.portName.toStdString();
    }
}

TEST_F(ConnectTest, SendBreakLastsAtLeastItsTime)
{
    window->core().settings().connection.BaudRate = 300;
    connectSerial();
    // Ten bits at 300 baud take 33.3 ms, and 1.2 times that is the 40 ms. A requested length of 0
    // is raised to this minimum.
    const double minimumUs = 1.2 * window->connection().SymbolTime(); // 40 ms at 300 baud
    lines->calls.clear();
    QElapsedTimer clock;
    clock.start();
    window->connection().SendBreak(0);
    EXPECT_GE(clock.nsecsElapsed() / 1000.0, minimumUs);
    EXPECT_FALSE(window->core().flow().BreakIsSet);
    EXPECT_EQ(lines->calls.filter("setBreak"), QStringList({"setBreak on", "setBreak off"}));

    clock.restart();
    // The argument is in seconds. 0.1 is longer than the 40 ms minimum, so the requested time
    // applies. Only lower bounds are tested, as a busy machine may take longer.
    window->connection().SendBreak(0.1);
    EXPECT_GE(clock.elapsed(), 100);
}

TEST_F(ConnectTest, RtsAndDtrReachTheDevice)
{
    connectSerial();
    window->connection().SetRTS(false);
    EXPECT_FALSE(window->connection().GetRTS());
    EXPECT_FALSE(lines->outputs & Platform::LineRTS);
    // DTR is high by default, so it is lowered first. Otherwise the checks would pass even if
    // SetDTR(true) did nothing.
    window->connection().SetDTR(false);
    window->connection().SetDTR(true);
    EXPECT_TRUE(window->connection().GetDTR());
    EXPECT_TRUE(lines->outputs & Platform::LineDTR);
}

TEST_F(ConnectTest, UnplugAndReplugDisconnectsAndReconnects)
{
    window->core().settings().connection.ErrorsLogToWindow = true;
    window->core().settings().connection.AutoReconnectDelay = 100;
    connectSerial();
    // Run once with the port still present, so that the monitor has a state to compare with when
    // the port disappears.
    window->connection().DeviceMonitorAction(false);
    ASSERT_TRUE(devices.unplug(QString::fromLatin1(portName)));
    window->connection().DeviceMonitorAction(false);
    EXPECT_FALSE(window->core().link().PortOpen);
    EXPECT_TRUE(window->core().link().LostPort);
    EXPECT_EQ(window->core().link().LastConnectionErrorMessage, "Lost serial port");
    EXPECT_TRUE(receivedText().contains(": Lost serial port ttyTEST0 \n"));
    EXPECT_TRUE(receivedText().startsWith("-----> Brenvale - Error: "));

    window->connection().DeviceMonitorAction(false); // still gone: nothing
    ASSERT_TRUE(devices.plug(QString::fromLatin1(portName), pty.slavePath()));
    QElapsedTimer clock;
    clock.start();
    window->connection().DeviceMonitorAction(false);
    EXPECT_TRUE(receivedText().contains("-----> Brenvale - Status: "));
    EXPECT_TRUE(receivedText().contains(": Discovered serial port ttyTEST0 \n"));
    // Finding the port again only schedules the reconnect, which happens after AutoReconnectDelay.
    EXPECT_FALSE(window->core().link().PortOpen);
    ASSERT_TRUE(waitFor([&] { return window->core().link().PortOpen; }));
    // The delay is 100 ms. The 10 ms of slack allow for timers that fire slightly early.
    EXPECT_GE(clock.elapsed(), 90);
    EXPECT_FALSE(window->core().link().IsReconnect);
}

TEST_F(ConnectTest, WithoutAutoReconnectTheReturnedPortIsOnlyLogged)
{
    window->core().settings().connection.ErrorsLogToWindow = true;
    window->core().settings().connection.AutoReconnect = false;
    connectSerial();
    window->connection().DeviceMonitorAction(false);
    devices.unplug(QString::fromLatin1(portName));
    window->connection().DeviceMonitorAction(false);
    devices.plug(QString::fromLatin1(portName), pty.slavePath());
    window->connection().DeviceMonitorAction(false);
    QTest::qWait(200);
    EXPECT_FALSE(window->core().link().PortOpen);
    EXPECT_TRUE(receivedText().contains("Discovered serial port ttyTEST0"));
    const QString before = receivedText();
    // The port was never reopened, so the window has no connection to lose, and a second round of
    // unplugging must add no text.
    devices.unplug(QString::fromLatin1(portName));
    window->connection().DeviceMonitorAction(false);
    devices.plug(QString::fromLatin1(portName), pty.slavePath());
    window->connection().DeviceMonitorAction(false);
    EXPECT_EQ(receivedText(), before);
}

TEST_F(ConnectTest, NonSerialWindowsIgnoreDeviceChanges)
{
    window->core().settings().connection.ErrorsLogToWindow = true;
    window->core().settings().connection.PortName = QStringLiteral("NULL");
    window->connection().DoConnect();
    // A number that cannot match the devices present. Finding it unchanged shows that the monitor
    // action left the count alone for a window that is not serial.
    window->core().link().PortCount = 99;
    devices.unplug(QString::fromLatin1(portName));
    window->connection().DeviceMonitorAction(false);
    EXPECT_TRUE(window->core().link().PortOpen);
    EXPECT_EQ(window->core().link().PortCount, 99);
    EXPECT_TRUE(receivedText().isEmpty());
}

TEST_F(ConnectTest, ApplicationMonitorNotifiesFoundAndLostPortsOneSecondApart)
{
    RecordingNotifier notifier;
    App &app = factory.app();
    app.Pref_AutoRefreshSerialPorts = true;
    app.Pref_AllowNotifications = true;
    app.DeviceMonitorAction(); // counts match: nothing
    EXPECT_TRUE(notifier.posted.isEmpty());

    PtyPair second;
    // Two ports come and one goes, so the count moves from 1 to 2 and the monitor sees a
    // difference. Both new names may share one pty because neither is opened.
    devices.plug("ttyTEST1", second.slavePath());
    devices.unplug(QString::fromLatin1(portName));
    devices.plug("ttyTEST2", second.slavePath());
    app.DeviceMonitorAction();
    ASSERT_EQ(notifier.posted.size(), 3);
    EXPECT_EQ(notifier.posted.at(0).subtitle, "Found New Serial Port:");
    EXPECT_EQ(notifier.posted.at(0).text, "ttyTEST1");
    EXPECT_EQ(notifier.posted.at(1).text, "ttyTEST2");
    EXPECT_EQ(notifier.posted.at(2).subtitle, "Lost Serial Port:");
    EXPECT_EQ(notifier.posted.at(2).text, "ttyTEST0");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(notifier.posted.at(i).title, "Brenvale");
        // The delays are 0, 1 and 2 seconds, running on from the found ports to the lost one, so
        // the messages do not all appear at once.
        EXPECT_EQ(notifier.posted.at(i).delaySeconds, i);
    }
    EXPECT_EQ(app.DeviceList, QStringList({"ttyTEST1", "ttyTEST2"}));

    // With the preference off, a port that really disappears must bring no fourth notification.
    app.Pref_AutoRefreshSerialPorts = false;
    devices.unplug("ttyTEST1");
    app.DeviceMonitorAction();
    EXPECT_EQ(notifier.posted.size(), 3);
}
