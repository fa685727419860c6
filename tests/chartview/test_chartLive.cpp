// Received data charted live: a TCP peer on 127.0.0.1 sends lines of numbers, with coloured and
// garbled lines among them, and the window's own tick draws the chart.
#include "ChartWindow.h"

#include "LoopbackServer.h"
#include "app/App.h"
#include "core/TerminalCore.h"
#include "terminal/window/WindowChart.h"
#include "terminal/window/WindowConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The predicate is tested once more after the loop, so a condition that comes true during the last
// event pass still counts. Sockets and timers of this thread make progress only while
// processEvents runs, which is why the wait cannot be a plain sleep.
bool waitFor(const std::function<bool()> &done, int timeoutMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

} // namespace

TEST(ChartLive, NumbersFromAPeerBecomeTracesAndEverythingElseIsSkipped)
{
    ChartWindow c;
    LoopbackServer server(false);
    c.w->core().settings().connection.PortName =
        QStringLiteral("TCP:127.0.0.1:%1").arg(server.port());
    c.w->core().settings().rules.HandleANSIFormatting = true;
    c.w->connection().DoConnect();
    ASSERT_TRUE(c.w->core().link().PortOpen);
    ASSERT_TRUE(server.waitForClient());
    c.w->ConnectionTimer()->start(20);
    server.sendToClient("1 2 3\n\x1b[1;31malarm\x1b[0m\n4 5 6\n");
    server.sendToClient("#$%&*!@\n\x01\x02\x7f garbage\n7 8 9\n");
    // Of the five lines sent, three hold only numbers, so the first trace ends with three points:
    // column one of 1 2 3, 4 5 6 and 7 8 9.
    ASSERT_TRUE(waitFor([&] { return c.w->chart().chartFirstTracePoints() == 3; }));
    ASSERT_EQ(c.traces(), 3);
    EXPECT_EQ(c.trace(0)->y, (QList<double>{1, 4, 7}));
    EXPECT_EQ(c.trace(2)->y, (QList<double>{3, 6, 9}));
    EXPECT_TRUE(c.graph()->ShowLegend());
    // The elapsed time of time-stamped lines counts from the connection.
    EXPECT_TRUE(c.w->core().link().TerminalRunTime.isValid());
}

TEST(ChartLive, ElapsedTimesOfAWindowThatNeverConnectedCountFromItsOpening)
{
    const QDateTime opened(QDate(2024, 5, 1), QTime(8, 0, 0));
    // The fixed clock is in force only while the window is constructed, so 08:00:00 can reach it
    // only as its opening time. The stamps 08:00:30 and 08:01:00 then become X values 30 and 60.
    App::setClock([opened] { return opened; });
    ChartWindow c;
    App::setClock({});
    c.w->core().settings().chart.ChartXAxisDataSource = 2;
    c.show("2024-05-01 08:00:30 --> 1\n2024-05-01 08:01:00 --> 2\n");
    ASSERT_EQ(c.traces(), 1);
    EXPECT_EQ(c.trace(0)->x, (QList<double>{30, 60}));
    // The opening time serves the X axis only. In the exported table the time stamp cell stays
    // empty, because there was no connection.
    EXPECT_TRUE(c.w->chart().GetChartData(true).endsWith(QStringLiteral("\n\t2")));
}
