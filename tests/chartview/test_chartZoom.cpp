// Zoom and pan of the chart: the arithmetic, the wheel's mapping, and the window's steps.
#include "ChartWindow.h"

#include "app/App.h"
#include "charts/ChartZoom.h"
#include "core/TerminalCore.h"
#include "terminal/window/WindowChart.h"

#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

using ChartZoom::Bar;
using ChartZoom::Limits;

const Limits kExtent{0, 100, 0, 100};

// Holds the keyboard state the window reads during a test.
struct Keys
{
    explicit Keys(Qt::KeyboardModifiers held)
    {
        App::setKeyboardModifiersQuery([held] { return held; });
    }
    ~Keys() { App::setKeyboardModifiersQuery({}); }
};

} // namespace

TEST(ChartZoomMaths, WorkedExamples)
{
    struct Case
    {
        int code;
        Limits window;
        Bar x, y;
        Limits expected;
        std::optional<int> xValue;
        int yValue, xPage;
    } cases[] = {
        // In X from the whole extent at the newest data: the right edge stays.
        {1, kExtent, {100, 0, 100}, {50, 0, 100}, {50, 100, 0, 100}, std::nullopt, 50, 100},
        // In X from 0..50 with the bar at 0: the left edge stays.
        {1, {0, 50, 0, 100}, {0, 0, 100}, {50, 0, 100}, {0, 25, 0, 100}, 0, 50, 33},
        // In X around the middle.
        {1, {25, 75, 0, 100}, {50, 0, 100}, {50, 0, 100}, {37.5, 62.5, 0, 100}, 50, 50, 33},
        // Out X, cut at the extent's start, not shifted.
        {0, {0, 25, 0, 100}, {0, 0, 100}, {50, 0, 100}, {0, 37.5, 0, 100}, 0, 50, 60},
        // In Y around the middle, and from the top.
        {3, kExtent, {100, 0, 100}, {50, 0, 100}, {0, 100, 25, 75}, std::nullopt, 50, 100},
        {3, {0, 100, 50, 100}, {100, 0, 100}, {0, 0, 100}, {0, 100, 50, 75}, std::nullopt, 33, 100},
    };
    for (const Case &c : cases) {
        const ChartZoom::Step step = ChartZoom::zoom(c.code, kExtent, c.window, c.x, c.y);
        EXPECT_EQ(step.window, c.expected) << c.code;
        EXPECT_EQ(step.xValue, c.xValue) << c.code;
        EXPECT_EQ(step.yValue, c.yValue) << c.code;
        EXPECT_EQ(step.xPageStep, c.xPage) << c.code;
    }
}

TEST(ChartZoomMaths, PageStepsByLevelAndEmptyRooms)
{
    const std::pair<int, int> pages[] = {{2, 100}, {4, 33}, {8, 14}, {16, 6},
                                         {32, 3},  {64, 1}, {128, 0}};
    for (const auto &[level, page] : pages) {
        const Limits window{0, 100.0 / level, 0, 100};
        EXPECT_EQ(ChartZoom::zoom(-9, kExtent, window, {0}, {50}).xPageStep, page) << level;
    }
    // A window as wide as its extent, or no extent at all: the bars stay where they are.
    const ChartZoom::Step none = ChartZoom::zoom(-9, {0, 0, 0, 0}, {0, 0, 0, 0}, {40}, {60});
    EXPECT_EQ(none.xValue, 40);
    EXPECT_EQ(none.yValue, 60);
    // A window left over from a larger extent never puts a bar outside 0..100.
    const ChartZoom::Step out = ChartZoom::zoom(-9, {0, 10, 0, 10}, {50, 55, -50, -45}, {0}, {0});
    EXPECT_EQ(out.xValue, 100);
    EXPECT_EQ(out.yValue, 100);
}

TEST(ChartZoomMaths, PanningKeepsTheSpanAndLevelsStayInRange)
{
    EXPECT_EQ(ChartZoom::panX(kExtent, {50, 100, 0, 100}, 0), (Limits{0, 50, 0, 100}));
    EXPECT_EQ(ChartZoom::panY(kExtent, {0, 100, 25, 75}, 0), (Limits{0, 100, 50, 100}));
    EXPECT_EQ(ChartZoom::levelIn(1), 2);
    EXPECT_EQ(ChartZoom::levelIn(ChartZoom::kMostLevel), ChartZoom::kMostLevel);
    EXPECT_EQ(ChartZoom::levelOut(2), 1);
    EXPECT_EQ(ChartZoom::levelOut(1), 1);
    EXPECT_EQ(ChartZoom::levelOut(5), 2);
}

TEST(ChartZoomMaths, TheWheelMapping)
{
    // Deltas count steps, positive for the wheel turned away from the user.
    struct Case
    {
        bool control, shift;
        int dx, dy;
        bool traces;
        ChartZoom::Wheel expected;
    } cases[] = {
        {true, false, 0, 3, true, {0, 1, 0, 0, true}},   // away: zoom in Y, once
        {true, false, 0, -1, true, {0, -1, 0, 0, true}}, // towards: zoom out Y
        {true, false, 2, 0, true, {1, 0, 0, 0, true}},   // sideways away: zoom in X
        {true, true, 0, 1, true, {1, 0, 0, 0, true}},    // with Shift the wheel zooms X
        {true, true, 0, -1, true, {-1, 0, 0, 0, true}},
        {true, false, 0, 1, false, {0, 0, 0, 0, false}},  // no trace: nothing
        {false, false, 0, 2, true, {0, 0, 0, -2, false}}, // away: the Y window moves up
        {false, false, 5, 0, true, {0, 0, 5, 0, false}},  // towards the newest data
        {false, true, 0, 3, true, {0, 0, 3, 0, false}},   // Shift: X towards the newest data
    };
    for (const Case &c : cases) {
        const ChartZoom::Wheel w = ChartZoom::wheel(c.control, c.shift, c.dx, c.dy, c.traces);
        EXPECT_EQ(w.zoomX, c.expected.zoomX) << c.control << c.shift << c.dx << c.dy;
        EXPECT_EQ(w.zoomY, c.expected.zoomY) << c.control << c.shift << c.dx << c.dy;
        EXPECT_EQ(w.scrollX, c.expected.scrollX) << c.control << c.shift << c.dx << c.dy;
        EXPECT_EQ(w.scrollY, c.expected.scrollY) << c.control << c.shift << c.dx << c.dy;
        EXPECT_EQ(w.refresh, c.expected.refresh) << c.control << c.shift << c.dx << c.dy;
    }
}

TEST(ChartZoomWindow, ZoomingInFollowsTheNewestDataAndFitRestoresEverything)
{
    ChartWindow c;
    c.w->core().RXBuffer()->Append("0 0\n100 100\n");
    c.w->core().settings().chart.ChartXAxisDataSource = 1;
    c.w->DoRefresh();
    EXPECT_TRUE(c.w->chart().ChartZoomStep(true, true));
    c.w->DoRefresh();
    EXPECT_EQ(c.w->chart().chartZoom().GraphZoomLevelX(), 2);
    EXPECT_EQ(c.graph()->MinX(), 50);
    EXPECT_EQ(c.graph()->MaxX(), 100);
    EXPECT_FALSE(c.w->figScrollX()->isHidden());
    // Dragging the bar to its start pans to the oldest data.
    c.w->figScrollX()->setValue(0);
    EXPECT_EQ(c.graph()->MinX(), 0);
    EXPECT_EQ(c.graph()->MaxX(), 50);
    c.w->chart().ChartZoomStep(true, false);
    c.w->DoRefresh();
    EXPECT_EQ(c.w->chart().chartZoom().GraphZoomLevelX(), 1);
    EXPECT_TRUE(c.w->figScrollX()->isHidden());
    EXPECT_EQ(c.w->figScrollX()->value(), 100);
    c.w->core().settings().chart.ChartXAutoLimits = false;
    c.w->chart().chartZoom().setGraphZoomLevelY(4);
    c.w->ZoomGraph(-1, true);
    EXPECT_EQ(c.w->chart().chartZoom().GraphZoomLevelY(), 1);
    EXPECT_TRUE(c.w->core().settings().chart.ChartXAutoLimits);
}

TEST(ChartZoomWindow, TheWheelZoomsWithControlAndScrollsZoomedAxesWithout)
{
    ChartWindow c;
    c.w->core().RXBuffer()->Append("0 0\n100 100\n");
    c.w->core().settings().chart.ChartXAxisDataSource = 1;
    c.w->DoRefresh();
    {
        Keys control(Qt::ControlModifier);
        c.w->chart().figData_MouseWheel(c.w->figData(), 0, 0, 0, 3);
    }
    EXPECT_EQ(c.w->chart().chartZoom().GraphZoomLevelY(), 2);
    EXPECT_FALSE(c.w->figScrollY()->isHidden());
    {
        Keys none(Qt::NoModifier);
        c.w->chart().figData_MouseWheel(c.w->figData(), 0, 0, 0, 1);
        EXPECT_EQ(c.w->figScrollY()->value(), 49);
        c.w->chart().figData_MouseWheel(c.w->figData(), 0, 0, 4, 0); // X is not zoomed: nothing
        EXPECT_EQ(c.w->figScrollX()->value(), 100);
    }
    {
        Keys shift(Qt::ControlModifier | Qt::ShiftModifier);
        c.w->chart().figData_MouseWheel(c.w->figData(), 0, 0, 0, 1);
    }
    EXPECT_EQ(c.w->chart().chartZoom().GraphZoomLevelX(), 2);
    {
        Keys none(Qt::NoModifier);
        c.w->figScrollX()->setValue(98);
        c.w->chart().figData_MouseWheel(c.w->figData(), 0, 0, 5, 0);
        EXPECT_EQ(c.w->figScrollX()->value(), 100); // back at the end: following again
    }
}

TEST(ChartZoomWindow, LevelsStopAtTheirCap)
{
    ChartWindow c;
    c.w->chart().chartZoom().setGraphZoomLevelX(ChartZoom::kMostLevel);
    EXPECT_FALSE(c.w->chart().ChartZoomStep(true, true));
    EXPECT_EQ(c.w->chart().chartZoom().GraphZoomLevelX(), ChartZoom::kMostLevel);
}
