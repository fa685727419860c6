// The chart update of a terminal window: traces and their settings, keep and rebuild, limits and
// ticks, colours for the light and the dark appearance.
#include "ChartWindow.h"

#include "charts/ChartColors.h"
#include "charts/ChartNumbers.h"
#include "charts/Legend.h"
#include "charts/TraceProperySet.h"
#include "core/TerminalCore.h"
#include "receive/CircularStringBuffer.h"
#include "terminal/window/WindowChart.h"

#include <QApplication>
#include <QColor>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

// Line i holds i, 2i and 3i, so five lines end with "4 8 12". Each arg call fills the lowest
// numbered place marker left, so a format needs all three of them.
QByteArray numberedLines(int count, const char *format = "%1 %2 %3\n")
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += QString::fromLatin1(format).arg(i).arg(i * 2).arg(i * 3).toLatin1();
    return text;
}

// Switches the application's palette to a dark or light window colour for a test.
struct Appearance
{
    // The member initialiser runs before the constructor body, so this holds the palette from
    // before the switch. The destructor puts it back at the end of the scope, also when a failed
    // ASSERT leaves the test early.
    QPalette saved = QApplication::palette();
    explicit Appearance(bool dark)
    {
        QPalette p = saved;
        p.setColor(QPalette::Window, dark ? QColor(0x20, 0x20, 0x20) : QColor(0xEE, 0xEE, 0xEE));
        QApplication::setPalette(p);
    }
    ~Appearance() { QApplication::setPalette(saved); }
};

} // namespace

TEST(ChartView, TheFirstUpdateMakesDefaultTracesAndRemembersTheirSettings)
{
    ChartWindow c;
    c.show("1 2 3\n4 5 6\n");
    ASSERT_EQ(c.traces(), 3);
    // QColor::rgb() returns an opaque alpha byte as well, so the comparison masks it off.
    const QRgb colours[] = {0x0000FF, 0x00CC00, 0xFF0000};
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(c.trace(t)->DisplayName, QStringLiteral("Trace %1").arg(t + 1));
        EXPECT_EQ(c.trace(t)->LineColor.rgb() & 0xFFFFFF, colours[t]);
        EXPECT_EQ(c.trace(t)->LineStyle, 0);
        EXPECT_EQ(c.trace(t)->LineWidth, 1);
        EXPECT_EQ(c.trace(t)->MarkerStyle, 8);
        EXPECT_EQ(c.trace(t)->ContainsThreshold, 5);
        // The settings list started without entries for these columns; drawing the chart adds one
        // default set for each trace.
        TraceProperySet expected(t);
        EXPECT_EQ(c.w->core().settings().chart.TraceProperties.at(t), expected);
    }
    EXPECT_EQ(c.trace(2)->y, (QList<double>{3, 6}));
    EXPECT_EQ(c.trace(0)->x, (QList<double>{0, 1}));
    // Ten fields: the tenth trace takes the first colour again.
    c.show("1 2 3 4 5 6 7 8 9 10\n0 0 0 0 0 0 0 0 0 0\n");
    EXPECT_EQ(c.trace(9)->LineColor, QColor(0, 0, 0xFF));
    EXPECT_EQ(c.w->core().settings().chart.TraceProperties.size(), 10);
    // Fewer fields later: fewer traces, no setting removed.
    c.show("1\n2\n");
    EXPECT_EQ(c.traces(), 1);
    EXPECT_EQ(c.w->core().settings().chart.TraceProperties.size(), 10);
}

TEST(ChartView, TraceSettingsGiveLabelsStylesAndVisibility)
{
    ChartWindow c;
    c.w->core().settings().chart.TraceProperties = {TraceProperySet(0), TraceProperySet(1)};
    // The exponent scales the drawn values and is named in the label: with -2, 200 and 300 are
    // plotted as 2 and 3 under "(x0.01)". Trace 1 keeps exponent 0 and gets no suffix.
    c.w->core().settings().chart.TraceProperties[1].Exponent = -2;
    c.w->core().settings().chart.TraceProperties[1].LineWidth = 3;
    c.w->core().settings().chart.TraceProperties[1].MarkerStyle = 5;
    c.w->core().settings().chart.TraceProperties[0].Visible = false;
    c.show("1 200\n2 300\n");
    EXPECT_EQ(c.trace(1)->DisplayName, QStringLiteral("Trace 2 (x0.01)"));
    EXPECT_EQ(c.trace(0)->DisplayName, QStringLiteral("Trace 1"));
    EXPECT_EQ(c.trace(1)->MarkerSize, 9);
    EXPECT_EQ(c.trace(1)->MarkerStyle, 5);
    EXPECT_EQ(c.trace(1)->y, (QList<double>{2, 3}));
    EXPECT_FALSE(c.trace(0)->Visible);
}

TEST(ChartView, TheXColumnIsHiddenAndASinglePointGetsAMarker)
{
    ChartWindow c;
    c.w->core().settings().chart.ChartXAxisDataSource = 1;
    // Columns count from 1, so column 1 is trace(0). Its value 5 becomes the X value of the other
    // trace.
    c.w->core().settings().chart.ChartXDataColumn = 1;
    c.show("5 7\n");
    EXPECT_FALSE(c.trace(0)->Visible);
    // Hiding the X column and marking a lone point affect the drawn traces only. The settings keep
    // Visible and marker 8, so the trace returns to its normal look once the column or the number
    // of points changes.
    EXPECT_TRUE(c.w->core().settings().chart.TraceProperties.at(0).Visible);
    EXPECT_EQ(c.trace(1)->x, QList<double>{5});
    EXPECT_EQ(c.trace(1)->MarkerStyle, Trace::Point);
    EXPECT_EQ(c.w->core().settings().chart.TraceProperties.at(1).MarkerStyle, 8);
}

TEST(ChartView, OnlyTimeOfDayChartsSkipDecreasingX)
{
    for (int reference : {0, 1}) {
        ChartWindow c;
        c.w->core().settings().chart.ChartXAxisDataSource = 2;
        c.w->core().settings().chart.ChartTimeReference = reference;
        // The stamps cross midnight: as time of day, X falls from 86399 to 1. Only reference 1
        // sets the flag that skips such a step back.
        c.show("23:59:59 --> 1 2\n00:00:01 --> 3 4\n");
        ASSERT_EQ(c.traces(), 2);
        EXPECT_EQ(c.trace(0)->SkipDecreasingXvalues, reference == 1);
        EXPECT_EQ(c.trace(1)->SkipDecreasingXvalues, reference == 1);
    }
}

TEST(ChartView, APausedChartKeepsItsTracesUntilItIsUnpaused)
{
    ChartWindow c;
    c.show("1\n2\n3\n", true); // paused, but nothing to keep yet: built
    EXPECT_EQ(c.trace(0)->x.size(), 3);
    c.w->core().settings().chart.ChartTitle = QStringLiteral("kept");
    // While paused, neither the two new lines nor the changed title reaches the graph. Both arrive
    // together with the first update that is not paused.
    c.show("1\n2\n3\n4\n5\n", true);
    EXPECT_EQ(c.trace(0)->x.size(), 3);
    EXPECT_TRUE(c.graph()->Title.isEmpty());
    EXPECT_TRUE(c.graph()->ShowLegend());
    c.show("1\n2\n3\n4\n5\n", false);
    EXPECT_EQ(c.trace(0)->x.size(), 5);
    EXPECT_EQ(c.graph()->Title, QStringLiteral("kept"));
}

TEST(ChartView, EmptyTextLeavesOneEmptyGraphWithTheSettings)
{
    ChartWindow c;
    c.show("1\n2\n");
    c.w->core().settings().chart.ChartXAutoLimits = false;
    c.w->core().settings().chart.ChartXLimitMin = -4;
    c.w->core().settings().chart.ChartXLimitMax = 4;
    c.w->core().settings().chart.ChartXAxisLabel = QStringLiteral("seconds");
    c.w->core().settings().chart.ChartShowLegend = false;
    // Unlike a pause, empty text does rebuild the graph: the old traces go, and the fixed limits,
    // axis label and legend setting are applied even though there is nothing to plot.
    c.show(QByteArray());
    EXPECT_EQ(c.traces(), 0);
    EXPECT_EQ(c.graph()->MinX(), -4);
    EXPECT_EQ(c.graph()->MaxX(), 4);
    EXPECT_EQ(c.graph()->XLabel, QStringLiteral("seconds"));
    EXPECT_FALSE(c.graph()->ShowLegend());
    EXPECT_EQ(c.graph()->legend()->Location(), 1);
}

TEST(ChartView, AutomaticXLimitsAndTicks)
{
    struct Case
    {
        int source;
        QByteArray text;
        double min, max;
        int ticks;
        double step;
    } cases[] = {
        {0, numberedLines(5), 0, 10, 11, 1},
        {0, numberedLines(20), 0, 19, 20, 1},
        {0, numberedLines(21), 0, 20, 11, 2},
        {0, numberedLines(100), 0, 100, 11, 10},
        {1, "0.2 1\n0.5 2\n0.9 3\n", 0.2, 0.9, 14, 0.05},
        {1, "5 1\n5 2\n", 5, 5, 11, 1},
    };
    // Each case has a window of its own, so no zoom, settings or traces carry over. The tick count
    // is asserted because the step is read from the first two ticks.
    for (const Case &c : cases) {
        ChartWindow win;
        win.w->core().settings().chart.ChartXAxisDataSource = c.source;
        win.show(c.text);
        EXPECT_DOUBLE_EQ(win.graph()->MinX(), c.min) << c.text.left(20).toStdString();
        EXPECT_DOUBLE_EQ(win.graph()->MaxX(), c.max) << c.text.left(20).toStdString();
        ASSERT_EQ(win.xTicks().size(), c.ticks) << c.text.left(20).toStdString();
        EXPECT_NEAR(win.xTicks().at(1) - win.xTicks().at(0), c.step, 1e-9);
    }
}

TEST(ChartView, TimeOfDayTicksAndTheExtentsTheZoomRemembers)
{
    ChartWindow c;
    c.w->core().settings().chart.ChartXAxisDataSource = 2;
    c.w->core().settings().chart.ChartTimeReference = 1;
    c.show("10:00:00 --> 1\n10:30:00 --> 2\n11:00:00 --> 3\n");
    // Time of day is counted in seconds since midnight: 10:00 is 36000 and 11:00 is 39600.
    EXPECT_EQ(c.graph()->MinX(), 36000);
    EXPECT_EQ(c.graph()->MaxX(), 39600);
    EXPECT_EQ(c.xTicks().size(), 19);
    winTerm *p = c.another();
    p->chart().DisplayChart(numberedLines(5), false);
    // Two extents are remembered. The graph limits are those of the data, X 0 to 4 and Y 0 to 12,
    // while the zoom limits hold the widened X axis that is shown, 0 to 10.
    EXPECT_EQ(p->chart().chartZoom().GraphLimits(), (std::array<double, 4>{0, 4, 0, 12}));
    EXPECT_EQ(p->chart().chartZoom().ZoomLimits()[0], 0);
    EXPECT_EQ(p->chart().chartZoom().ZoomLimits()[1], 10);
}

TEST(ChartView, FixedLimitsUseTheEnginesTicksAndResetTheZoom)
{
    ChartWindow c;
    c.w->core().settings().chart.ChartXAutoLimits = false;
    c.w->core().settings().chart.ChartXLimitMax = 50;
    // A zoom level left from earlier must not survive fixed limits: the level falls back to 1 and
    // the scroll bar is hidden with its value at 100. The ten points reach only X = 9, so the axis
    // end of 50 comes from the setting alone.
    c.w->chart().chartZoom().setGraphZoomLevelX(4);
    c.show(numberedLines(10));
    EXPECT_EQ(c.w->chart().chartZoom().GraphZoomLevelX(), 1);
    EXPECT_TRUE(c.w->figScrollX()->isHidden());
    EXPECT_EQ(c.w->figScrollX()->value(), 100);
    EXPECT_EQ(c.graph()->MaxX(), 50);
    EXPECT_EQ(c.xTicks(), (QList<double>{0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50}));
}

TEST(ChartView, AZoomedXAxisShowsItsWindowAndFollowsTheNewestData)
{
    ChartWindow c;
    c.w->core().settings().chart.ChartXAxisDataSource = 1;
    // The first update gives the zoom a data extent of 0 to 100. Level 2 then shows half of it,
    // and the limits set next place that half at the end, 50 to 100.
    c.show("0 1\n100 2\n");
    c.w->chart().chartZoom().setGraphZoomLevelX(2);
    c.w->chart().chartZoom().setZoomLimits({50, 100, 0, 10});
    c.show("0 1\n100 2\n");
    EXPECT_EQ(c.graph()->MinX(), 50);
    EXPECT_EQ(c.graph()->MaxX(), 100);
    EXPECT_EQ(c.xTicks().size(), 11);
    EXPECT_EQ(c.xTicks().at(1), 55);
    // isHidden() reports the bar's own state, so it can be tested before the window is shown;
    // isVisible() would be false for both bars here. Only X is zoomed, so only its bar appears.
    EXPECT_FALSE(c.w->figScrollX()->isHidden());
    EXPECT_TRUE(c.w->figScrollY()->isHidden());
    // New data widen the extent to 0..120; the bar at its end keeps the window at the end.
    c.show("0 1\n100 2\n120 3\n");
    // The window keeps its width of 50 and moves with the end of the data: 120 - 50 = 70.
    EXPECT_EQ(c.graph()->MinX(), 70);
    EXPECT_EQ(c.graph()->MaxX(), 120);
    // The chart leaves room for the bar below it.
    c.w->show();
    // Geometry is settled only once the events of the first show have been handled, so the
    // positions are compared after that.
    QCoreApplication::processEvents();
    EXPECT_LE(c.w->chart().chartFigure()->geometry().bottom(), c.w->figScrollX()->geometry().top());
}

TEST(ChartView, DarkAppearanceBrightensTracesButNotTheirSettings)
{
    ChartWindow c;
    {
        Appearance dark(true);
        c.show("1 2\n3 4\n");
        EXPECT_EQ(c.trace(0)->LineColor, QColor(0x30, 0x30, 0xFF));
        // The settings keep the plain colour and only the drawn trace is brightened. Writing the
        // lifted colour back would lift it again on the next update and save it with the settings.
        EXPECT_EQ(c.w->core().settings().chart.TraceProperties.at(0).LineColor, QColor(0, 0, 0xFF));
        EXPECT_EQ(c.w->chart().chartFigure()->BackGroundColor(), QColor(0x25, 0x25, 0x25));
        EXPECT_EQ(c.graph()->BoxColor, QColor(0x1C, 0x1C, 0x1C));
        // Updates while paused keep the colours as they are, never lifting them twice.
        c.show("1 2\n3 4\n", true);
        c.show("1 2\n3 4\n", true);
        EXPECT_EQ(c.trace(0)->LineColor, QColor(0x30, 0x30, 0xFF));
    }
    // The earlier palette is back here, as the Appearance object has gone out of scope. Even a
    // paused update must follow that change: the traces are kept, but their colours and those of
    // the figure are set anew.
    c.show("1 2\n3 4\n", true);
    EXPECT_EQ(c.trace(0)->LineColor, QColor(0, 0, 0xFF));
    EXPECT_EQ(c.w->chart().chartFigure()->BackGroundColor(), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(c.w->chart().chartFigure()->FrameColor(), QColor(0xAA, 0xAA, 0xAA));
}

TEST(ChartView, BrighteningTable)
{
    // In this table the channels of a colour rise by the same amount, up to FF, and the rise
    // shrinks as their mean grows: 72 for black, 48 for pure blue or red, 36 for mid grey and none
    // for white.
    const std::pair<QRgb, QRgb> cases[] = {{0x808080, 0xA4A4A4},
                                           {0x0000FF, 0x3030FF},
                                           {0xFF0000, 0xFF3030},
                                           {0xFFFFFF, 0xFFFFFF},
                                           {0x000000, 0x484848}};
    for (const auto &[from, to] : cases)
        EXPECT_EQ(ChartColors::brightened(QColor::fromRgb(from)).rgb() & 0xFFFFFF, to) << from;
}

TEST(ChartView, TheReceivePathDrawsTheChartFromTheWholeBuffer)
{
    ChartWindow c;
    // The text goes into the receive buffer and the refresh is called directly, so neither a
    // connection nor a running timer is needed. Three buffered lines give three points, with 2, 4
    // and 6 in the second trace.
    c.w->core().RXBuffer()->Append("1 2\n3 4\n5 6\n");
    c.w->DoRefresh();
    ASSERT_EQ(c.traces(), 2);
    EXPECT_EQ(c.trace(1)->y, (QList<double>{2, 4, 6}));
    EXPECT_EQ(c.w->chart().chartTraceCount(), 2);
    EXPECT_EQ(c.w->chart().chartFirstTracePoints(), 3);
}
