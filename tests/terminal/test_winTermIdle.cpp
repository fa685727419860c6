// Idle windows: the tick rests once nothing happens and wakes for whatever brings work; the
// device watch rests while the device folder is watched.
#include "DeviceFolder.h"
#include "FakeSerialLines.h"
#include "PtyPair.h"
#include "TerminalFactory.h"

#include "app/App.h"
#include "automation/ScriptEngine.h"
#include "automation/ScriptOperation.h"
#include "connection/DataConnection.h"
#include "controls/NewEditField.h"
#include "core/TerminalCore.h"
#include "platform/SerialDeviceList.h"
#include "receive/CircularStringBuffer.h"
#include "terminal/IdleTick.h"
#include "terminal/StatusTexts.h"
#include "terminal/window/WindowConnection.h"
#include "terminal/window/WindowDataViews.h"
#include "terminal/window/WindowTransmit.h"
#include "terminal/window/winTerm.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <unistd.h>

namespace {

// The decision alone, on made-up clocks.
TEST(IdleTickRule, RestsAfterASecondOfQuietTicksUntilJustAfterTheNextWallSecond)
{
    struct Case
    {
        const char *what;
        int period;
        qint64 quietFor; // ms of quiet ticks before the one asked about
        qint64 wallMs;   // wall clock at that tick
        int expected;
    };
    const Case cases[] = {
        {"not yet quiet long enough", 100, 900, 5'300, 100},
        {"a second of quiet: rest to the next second", 100, 1000, 5'300, 700 + 60},
        {"just after a second turned", 100, 1500, 7'010, 990 + 60},
        {"the second turns within a period", 100, 2000, 7'980, 100},
        {"a period of a second or more never rests", 1000, 5000, 5'300, 1000},
        {"a short period", 10, 1000, 5'500, 500 + 60},
    };
    for (const Case &c : cases) {
        IdleTick tick;
        EXPECT_EQ(tick.next(0, true, c.period, c.wallMs), c.period) << c.what;
        EXPECT_EQ(tick.next(c.quietFor, true, c.period, c.wallMs), c.expected) << c.what;
        EXPECT_EQ(tick.resting(), c.expected != c.period) << c.what;
    }
}

TEST(IdleTickRule, WorkOrAWakeStartsTheQuietStretchAgain)
{
    IdleTick tick;
    tick.next(0, true, 100, 0);
    ASSERT_GT(tick.next(1000, true, 100, 1'000'300), 100);
    ASSERT_TRUE(tick.resting());
    // A tick that did something ends the rest at once, and the quiet second starts again.
    EXPECT_EQ(tick.next(1100, false, 100, 1'000'400), 100);
    EXPECT_FALSE(tick.resting());
    EXPECT_EQ(tick.next(1200, true, 100, 1'000'500), 100);
    EXPECT_EQ(tick.next(2100, true, 100, 1'001'400), 100);
    EXPECT_GT(tick.next(2200, true, 100, 1'001'500), 100);
    EXPECT_TRUE(tick.wake());
    EXPECT_FALSE(tick.resting());
    EXPECT_FALSE(tick.wake()); // an awake tick: nothing to do
    EXPECT_EQ(tick.next(2300, true, 100, 1'001'600), 100);
}

TEST(IdleTickRule, AWokenTickComesAtTheNextMultipleOfItsPeriod)
{
    EXPECT_EQ(IdleTick::wakeInterval(100, 5'000), 100);
    EXPECT_EQ(IdleTick::wakeInterval(100, 5'001), 99);
    EXPECT_EQ(IdleTick::wakeInterval(100, 5'099), 1);
    EXPECT_EQ(IdleTick::wakeInterval(250, 1'000'130), 120);
    EXPECT_EQ(IdleTick::wakeInterval(0, 5'050), 0);
}

TEST(IdleTickRule, WakeAllCallsEveryRestingOwnerOnce)
{
    int woken = 0;
    IdleTick a([&] { ++woken; });
    IdleTick b([&] { ++woken; });
    IdleTick awake([&] { ++woken; });
    for (IdleTick *tick : {&a, &b}) {
        tick->next(0, true, 100, 0);
        tick->next(1000, true, 100, 300);
        ASSERT_TRUE(tick->resting());
    }
    IdleTick::wakeAll();
    EXPECT_EQ(woken, 2);
}

// A window on a pty whose timers run as they do in the program.
class IdleWindow : public ::testing::Test
{
public:
    static constexpr const char *portName = "ttyIDLE0";

    void SetUp() override
    {
        ASSERT_TRUE(pty.isValid());
        ASSERT_TRUE(devices.plug(QString::fromLatin1(portName), pty.slavePath()));
        factory.app().GetSerialPorts(false, true);
        window = factory.open();
        ASSERT_TRUE(window->ConnectionTimer()->isActive());
    }

    void connect(std::shared_ptr<FakeSerialLines> lines = nullptr)
    {
        if (lines)
            window->tPort()->setLineDriver(lines);
        window->core().settings().connection.PortName = QString::fromLatin1(portName);
        window->connection().DoConnect();
        ASSERT_TRUE(window->core().link().PortOpen);
    }

    bool rests(int timeoutMs = 4000)
    {
        return QTest::qWaitFor([this] { return window->connection().tickResting(); }, timeoutMs);
    }

    bool monitorResting() const
    {
        return Platform::DeviceFolderWatch::isResting(window->DeviceMonitor());
    }

    QString received() const
    {
        return window->core().RXBuffer() ? QString::fromUtf8(window->core().RXBuffer()->Data())
                                         : QString();
    }

    PtyPair pty;
    DeviceFolder devices;
    TerminalFactory factory;
    winTerm *window = nullptr;
};

TEST_F(IdleWindow, AQuietWindowRestsAndItsClockStillTurnsEverySecond)
{
    connect();
    ASSERT_TRUE(rests());
    QTimer *timer = window->ConnectionTimer();
    EXPECT_TRUE(timer->isActive());
    EXPECT_FALSE(timer->isSingleShot());
    EXPECT_GT(timer->interval(), window->RefreshInterval());
    EXPECT_LE(timer->interval(), IdleTick::RestMs + IdleTick::SecondMarginMs);
    // The connection clock goes on showing the whole seconds since the connect. At rest it
    // turns with the wall clock's second, shared by every resting window, so a turn can take up
    // to two seconds; what it shows is checked against the clock, so a late turn still shows
    // the right time. A busy machine may run the tick late: the wait allows for it.
    QLabel *state = window->labStatus(1);
    for (int turn = 0; turn < 3; ++turn) {
        const QString before = state->text();
        ASSERT_TRUE(QTest::qWaitFor([&] { return state->text() != before; }, 3000))
            << before.toStdString();
        EXPECT_TRUE(window->connection().tickResting());
        const qint64 shown =
            window->core().link().ConnectionTime.secsTo(QDateTime::currentDateTimeUtc());
        // The turn was read a moment ago; a second may have begun since.
        EXPECT_TRUE(state->text().contains(StatusTexts::elapsed(shown)) ||
                    state->text().contains(StatusTexts::elapsed(shown - 1)))
            << state->text().toStdString() << " at " << shown;
    }
}

TEST_F(IdleWindow, WhateverBringsWorkWakesTheTickAtOnce)
{
    struct Case
    {
        const char *what;
        std::function<void(IdleWindow &)> act;
    };
    const Case cases[] = {
        {"data from the peer",
         [](IdleWindow &t) {
             // The bytes cross the kernel and the port's reader first: the window's own
             // handling of them is what must follow at once.
             auto *port = t.window->findChild<DataConnection *>();
             ASSERT_NE(port, nullptr);
             QSignalSpy received(port, &DataConnection::DataReceived);
             ASSERT_EQ(::write(t.pty.masterFd(), "ping\n", 5), 5);
             ASSERT_TRUE(received.wait(10000));
         }},
        {"a send",
         [](IdleWindow &t) { t.window->transmit().Send("out\r", true, false, false, false); }},
        {"a key typed into the window",
         [](IdleWindow &t) { QTest::keyClick(t.window->dataViews().txtData(), Qt::Key_Shift); }},
        {"a scroll of the view",
         [](IdleWindow &t) {
             t.window->dataViews().txtData()->setPlainText(QString(400, u'\n'));
             t.window->dataViews().txtData()->verticalScrollBar()->setValue(3);
         }},
        {"the display paused", [](IdleWindow &t) { t.window->setPauseDisplay(true); }},
        {"an automation call",
         [](IdleWindow &) {
             ScriptEngine engine;
             ScriptOperations::find(QStringLiteral("WindowCount"))->call(engine, {});
         }},
    };
    connect();
    for (const Case &c : cases) {
        ASSERT_TRUE(rests()) << c.what;
        c.act(*this);
        QCoreApplication::processEvents(); // the connection's own report, where there is one
        EXPECT_FALSE(window->connection().tickResting()) << c.what;
        EXPECT_LE(window->ConnectionTimer()->interval(), window->RefreshInterval()) << c.what;
        EXPECT_GT(window->ConnectionTimer()->interval(), 0) << c.what;
        window->setPauseDisplay(false);
    }
}

// The questions a script asks over and over while it waits for a transfer, a connection or a
// send change nothing a window shows: they leave a resting window at rest.
TEST_F(IdleWindow, QuestionsAScriptPollsWithLeaveItResting)
{
    connect();
    ASSERT_TRUE(rests());
    ScriptEngine engine;
    for (const char *name :
         {"FileTransferStatus", "IsConnected", "BytesAvailable", "BytesLeftToSend"}) {
        ScriptOperations::find(QLatin1String(name))->call(engine, {qint64(1)});
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->connection().tickResting()) << name;
    }
}

TEST_F(IdleWindow, DataArrivingAtRestIsShownWithinThePeriod)
{
    connect();
    ASSERT_TRUE(rests());
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(::write(pty.masterFd(), "hello\n", 6), 6);
    ASSERT_TRUE(QTest::qWaitFor([this] { return received().contains("hello"); }, 2000));
    // Well before the next resting tick would have come.
    EXPECT_LT(clock.elapsed(), window->RefreshInterval() + 500);
}

TEST_F(IdleWindow, APortThatAnswersLinePollsIsPolledAtThePeriod)
{
    // Its modem lines and error counts can change without a word from the device.
    connect(std::make_shared<FakeSerialLines>());
    ASSERT_TRUE(window->tPort()->needsPolling());
    EXPECT_FALSE(rests(2000));
    EXPECT_EQ(window->ConnectionTimer()->interval(), window->RefreshInterval());
}

TEST_F(IdleWindow, AStoppedTimerIsLeftStoppedByTicksAndWakes)
{
    connect();
    QTimer *timer = window->ConnectionTimer();
    timer->stop();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1300) {
        window->connection().ConnectionTimerAction();
        QTest::qWait(100);
    }
    window->connection().wakeTick();
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(timer->interval(), window->RefreshInterval());
}

TEST_F(IdleWindow, TheDeviceWatchRestsAndALostPortIsSeenAtOnce)
{
    connect();
    QTimer *monitor = window->DeviceMonitor();
    // A fresh change is looked at again until it has settled (2 s).
    ASSERT_TRUE(QTest::qWaitFor([this] { return monitorResting(); }, 5000));
    EXPECT_TRUE(monitor->isActive());
    EXPECT_GT(monitor->interval(), 10000);
    ASSERT_TRUE(devices.unplug(QString::fromLatin1(portName)));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->core().link().PortOpen; }, 3000));
    EXPECT_EQ(window->core().link().LastConnectionErrorMessage, QStringLiteral("Lost serial port"));
    EXPECT_FALSE(monitorResting());
    EXPECT_EQ(monitor->interval(), 200);
}

// Windows on paths the user named: links to ptys, as socat makes them.
class NamedPathWindows : public ::testing::Test
{
protected:
    void open(int count)
    {
        for (int i = 0; i < count; ++i) {
            ptys.push_back(std::make_unique<PtyPair>());
            const QString link = links.filePath(QStringLiteral("pty%1").arg(i));
            ASSERT_TRUE(QFile::link(ptys.back()->slavePath(), link));
            winTerm *window = factory.open();
            window->core().settings().connection.PortName = link;
            window->connection().DoConnect();
            ASSERT_TRUE(window->core().link().PortOpen) << i;
            windows << window;
        }
    }
    // Every window's device watch but the skipped one's rests.
    bool resting(qsizetype skip = -1) const
    {
        for (qsizetype i = 0; i < windows.size(); ++i) {
            if (i != skip && !Platform::DeviceFolderWatch::isResting(windows[i]->DeviceMonitor()))
                return false;
        }
        return true;
    }

    DeviceFolder devices;
    TerminalFactory factory;
    QTemporaryDir links;
    std::vector<std::unique_ptr<PtyPair>> ptys;
    QList<winTerm *> windows;
};

// Ten windows: every device watch rests while the paths stay, and a path that goes is seen by
// its window at once.
TEST_F(NamedPathWindows, DeviceWatchesRestAndAPathThatGoesIsSeenAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(open(10));
    ASSERT_TRUE(QTest::qWaitFor([&] { return resting(); }, 5000));
    ASSERT_TRUE(QFile::remove(links.filePath(QStringLiteral("pty3"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !windows[3]->core().link().PortOpen; }, 3000));
    EXPECT_EQ(windows[3]->core().link().LastConnectionErrorMessage,
              QStringLiteral("Lost serial port"));
    for (qsizetype i = 0; i < windows.size(); ++i)
        EXPECT_EQ(windows[i]->core().link().PortOpen, i != 3) << i;
    // The lost one waits for its port; the others rest again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return resting(3); }, 5000));
    EXPECT_FALSE(Platform::DeviceFolderWatch::isResting(windows[3]->DeviceMonitor()));
}

// Other pseudo-terminals coming and going beside the named paths (terminals and tests opening
// them all the time) leave the watches resting: only the named entries count.
TEST_F(NamedPathWindows, OtherEntriesBesideTheNamedPathsWakeNoWatch)
{
    ASSERT_NO_FATAL_FAILURE(open(3));
    ASSERT_TRUE(QTest::qWaitFor([&] { return resting(); }, 5000));
    int changes = 0;
    Platform::DeviceFolderWatch *watch = Platform::DeviceFolderWatch::instance();
    QObject::connect(watch, &Platform::DeviceFolderWatch::changed, watch, [&] { ++changes; });
    for (int i = 0; i < 5; ++i) {
        PtyPair other; // made and closed in the devices' folder
        QFile file(links.filePath(QStringLiteral("other%1").arg(i)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        ASSERT_TRUE(file.remove());
    }
    // The kernel queues a report within the call that made the change: the watch can read them
    // all now.
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(resting());
    ASSERT_TRUE(QFile::remove(links.filePath(QStringLiteral("pty1"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !windows[1]->core().link().PortOpen; }, 3000));
    EXPECT_EQ(changes, 1);
}

TEST(DeviceFolderWatchTest, ReportsEntriesMadeAndRemovedAndStopsWhenTheFolderGoes)
{
    auto folder = std::make_unique<DeviceFolder>();
    Platform::DeviceFolderWatch *watch = Platform::DeviceFolderWatch::instance();
    ASSERT_NE(watch, nullptr);
    EXPECT_TRUE(watch->isLive());
    int changes = 0;
    QObject::connect(watch, &Platform::DeviceFolderWatch::changed, watch, [&] { ++changes; });
    PtyPair pty;
    ASSERT_TRUE(folder->plug(QStringLiteral("ttyW0"), pty.slavePath()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes == 1; }, 2000));
    // Writing to a device in the folder changes no entry.
    ASSERT_EQ(::write(pty.masterFd(), "x", 1), 1);
    QTest::qWait(100);
    EXPECT_EQ(changes, 1);
    ASSERT_TRUE(folder->unplug(QStringLiteral("ttyW0")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes == 2; }, 2000));
    // The count is not kept while the change is fresh.
    Platform::SerialDeviceList::count();
    EXPECT_FALSE(Platform::SerialDeviceList::countStandsUntilChange());
    const QString path = folder->path();
    QDir(path).removeRecursively();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watch->isLive(); }, 2000));
    folder.reset();
    // Back on the system's folder, watched anew.
    EXPECT_TRUE(Platform::DeviceFolderWatch::instance()->isLive());
}

} // namespace
