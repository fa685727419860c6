// The wheel: fine deltas (touchpads, high-resolution wheels) add up to whole steps in every view.
#include "TerminalFactory.h"

#include "app/App.h"
#include "charts/Figure.h"
#include "controls/NewEditField.h"
#include "core/TerminalCore.h"
#include "receive/CircularStringBuffer.h"
#include "terminal/EventRelay.h"
#include "terminal/HexView.h"
#include "terminal/window/WindowChart.h"
#include "terminal/window/WindowDataViews.h"
#include "terminal/window/winTerm.h"

#include <QApplication>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Makes App's modifier query answer Control while the object lives, since no real key is held
// down. The query is shared by the whole application, so the destructor takes it out even when a
// failed ASSERT leaves the test early.
struct ControlHeld
{
    ControlHeld()
    {
        App::setKeyboardModifiersQuery([] { return Qt::ControlModifier; });
    }
    ~ControlHeld() { App::setKeyboardModifiersQuery(nullptr); }
};

// A vertical wheel movement of `delta` units over the middle of the widget.
void turn(QWidget *surface, int delta)
{
    const QPointF at(surface->width() / 2.0, surface->height() / 2.0);
    // The pixel delta stays empty, so only the angle delta tells how far the wheel turned. In Qt's
    // units 120 is one notch of a common wheel.
    QWheelEvent event(at, surface->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers before it returns, so the caller can check the result on its next line.
    QApplication::sendEvent(surface, &event);
}

} // namespace

TEST(WheelSteps, FineDeltasAddUpToOneStepPerNotch)
{
    // Each entry of `steps` is what that one call returns, not a running total. For 100, 100, 100
    // the sums are 100 (no step), 200 (one step, 80 left) and 180 (one step, 60 left).
    struct Case
    {
        std::vector<int> deltas;
        std::vector<int> steps;
    } cases[] = {
        {{120}, {1}},
        {{-240}, {-2}},
        {{40, 40, 40}, {0, 0, 1}},
        {{-40, -40, -40, -40}, {0, 0, -1, 0}},
        {{100, 100, 100}, {0, 1, 1}},
        // A turn back drops the part-notch left from the other way.
        {{80, -40, -80}, {0, 0, -1}},
        {{15, 15, 15, 15, 15, 15, 15, 15}, {0, 0, 0, 0, 0, 0, 0, 1}},
        {{0, 360}, {0, 3}},
    };
    for (const Case &c : cases) {
        // The caller owns the remainder: it must last through all deltas of a case and start at
        // zero for the next. In the case 80, -40, -80 the turn back drops the 80, so -40 and -80
        // make -120, one step; plain adding would end at -40 with none.
        QPoint rest;
        std::vector<int> got;
        for (int d : c.deltas)
            got.push_back(EventRelay::wheelSteps(rest, QPoint(0, d)).y());
        EXPECT_EQ(got, c.steps);
    }
    // Each axis keeps its own part.
    QPoint rest;
    EXPECT_EQ(EventRelay::wheelSteps(rest, QPoint(60, -60)), QPoint(0, 0));
    EXPECT_EQ(EventRelay::wheelSteps(rest, QPoint(60, -60)), QPoint(1, -1));
}

TEST(WheelSteps, ControlAndThreeFortiesZoomTheTextViewOneRung)
{
    TerminalFactory factory;
    winTerm *w = factory.open();
    w->ConnectionTimer()->stop();
    w->resize(800, 600);
    // The size 0 is a rung of its own: one notch up leads from it to 13, and one notch down leads
    // back to it.
    w->core().settings().view.TextFontSize = 0;
    ControlHeld control;
    QWidget *surface = w->txtDataWrap()->viewport();
    const qreal shown = w->txtDataWrap()->font().pointSizeF();
    turn(surface, 40);
    turn(surface, 40);
    EXPECT_EQ(w->core().settings().view.TextFontSize, 0);
    // Part of a notch is still taken: the view does not zoom by itself either.
    EXPECT_EQ(w->txtDataWrap()->font().pointSizeF(), shown);
    turn(surface, 40);
    EXPECT_EQ(w->core().settings().view.TextFontSize, 13);
    // The way back is turned over the other text view, which shows that both change the same
    // setting. Three times -40 makes one whole step down.
    for (int i = 0; i < 3; ++i)
        turn(w->txtDataNoWrap()->viewport(), -40);
    EXPECT_EQ(w->core().settings().view.TextFontSize, 0);
}

TEST(WheelSteps, ControlAndThreeFortiesZoomTheHexViewOneRung)
{
    TerminalFactory factory;
    winTerm *w = factory.open();
    w->ConnectionTimer()->stop();
    w->resize(800, 600);
    w->SwitchViewerMode(1);
    const int before = w->dataViews().HexFontSize();
    ControlHeld control;
    QWidget *surface = w->listData()->viewport();
    turn(surface, 40);
    turn(surface, 40);
    EXPECT_EQ(w->dataViews().HexFontSize(), before);
    turn(surface, 40);
    EXPECT_GT(w->dataViews().HexFontSize(), before);
}

TEST(WheelSteps, ControlAndThreeFortiesZoomTheChartOneStep)
{
    TerminalFactory factory;
    winTerm *w = factory.open();
    w->ConnectionTimer()->stop();
    w->resize(800, 600);
    w->SwitchViewerMode(2);
    // The data and its X axis source are set before DoRefresh, so the chart has something to draw
    // when the wheel turns.
    w->core().RXBuffer()->Append("0 0\n100 100\n");
    w->core().settings().chart.ChartXAxisDataSource = 1;
    w->DoRefresh();
    ASSERT_EQ(w->chart().chartZoom().GraphZoomLevelY(), 1);
    ControlHeld control;
    turn(w->figData(), 40);
    turn(w->figData(), 40);
    EXPECT_EQ(w->chart().chartZoom().GraphZoomLevelY(), 1);
    turn(w->figData(), 40);
    EXPECT_EQ(w->chart().chartZoom().GraphZoomLevelY(), 2);
}
