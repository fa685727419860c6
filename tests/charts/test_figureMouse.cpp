// The figure's mouse chain: which events a press, release, hover, drag and wheel raise, and in
// which order.
#include "ChartFixture.h"

#include "charts/Figure.h"
#include "charts/Graph.h"
#include "charts/Trace.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Two graphs side by side, 200 x 200 each, plot boxes inset by 20. Graph 0 holds two traces
// through (100, 100); graph 1 none.
struct ChainFixture
{
    ScaledFigure figure;
    // One entry per raised event, as name and pixel position in the order raised, for example
    // "MouseDown 5,5". The tests compare the whole list, so an extra event fails as surely as a
    // missing one.
    QStringList log;
    QStringList claimers; // events whose handler returns true

    // The layout comes from SetGraphLocations and not from the widget's size, so the chain can be
    // tested without showing the figure. Fixed margins keep the boxes in place whatever labels the
    // graphs carry.
    ChainFixture()
    {
        figure.Initialize(1);
        figure.SetGraphLocations(400, 200);
        for (const auto &g : figure.Graphs()) {
            g->setMarginLeft(20);
            g->setMarginTop(20);
            g->setMarginRight(20);
            g->setMarginBottom(20);
            g->SetLimits(0, 10, 0, 10);
        }
        Graph *g = figure.graph(0);
        // Both through the box's middle pixel (99 or 100, 100).
        g->Plot({0, 10}, {5, 5}, QString(), false);
        // Two crossing lines put both traces under the one pixel (99, 100), which the press,
        // release and hover tests need to tell "first trace only" from "each trace in turn".
        g->Plot({5, 5}, {0, 10}, QString(), false);
    }

    // Logs first and answers afterwards, so a claimed event is in the log too. The name must match
    // in full with its indexes: "TraceClick0.1" claims for the second trace of graph 0 and leaves
    // the first unclaimed.
    bool note(const QString &name, int x, int y)
    {
        log.append(name + u' ' + QString::number(x) + u',' + QString::number(y));
        return claimers.contains(name);
    }

    // The handlers capture this, so the fixture must stay where it was built. They look up
    // claimers at each event, which lets a test change the list after attaching.
    void attachAll()
    {
        // The handlers take their own copy of this lambda, because they are called long after
        // attachAll has returned.
        auto graphName = [this](Graph *g) { return QString::number(figure.IndexOfGraph(g)); };
        figure.MouseDown = [this](int x, int y) { return note(QStringLiteral("MouseDown"), x, y); };
        figure.MouseDownTrace = [this, graphName](Graph *g, Trace *t, int x, int y, double, double,
                                                  qsizetype) {
            return note(QStringLiteral("MouseDownTrace") + graphName(g) + u'.' +
                            QString::number(g->IndexOfTrace(t)),
                        x, y);
        };
        figure.MouseDownBox = [this, graphName](Graph *g, int x, int y, double, double) {
            return note(QStringLiteral("MouseDownBox") + graphName(g), x, y);
        };
        figure.MouseDownGraph = [this, graphName](Graph *g, int x, int y) {
            return note(QStringLiteral("MouseDownGraph") + graphName(g), x, y);
        };
        // This handler returns nothing, so listing its name in claimers has no effect. The same
        // holds for FigureClick, MouseMove, MouseDrag and DoubleClick.
        figure.MouseDownFigure = [this](int x, int y) {
            note(QStringLiteral("MouseDownFigure"), x, y);
        };
        figure.TraceClick = [this, graphName](Graph *g, Trace *t, int x, int y, double, double,
                                              qsizetype) {
            return note(QStringLiteral("TraceClick") + graphName(g) + u'.' +
                            QString::number(g->IndexOfTrace(t)),
                        x, y);
        };
        figure.BoxClick = [this, graphName](Graph *g, int x, int y, double, double) {
            return note(QStringLiteral("BoxClick") + graphName(g), x, y);
        };
        figure.GraphClick = [this, graphName](Graph *g, int x, int y) {
            return note(QStringLiteral("GraphClick") + graphName(g), x, y);
        };
        figure.FigureClick = [this](int x, int y) { note(QStringLiteral("FigureClick"), x, y); };
        figure.MouseOverTrace = [this, graphName](Graph *g, Trace *t, int x, int y, double, double,
                                                  qsizetype) {
            return note(QStringLiteral("MouseOverTrace") + graphName(g) + u'.' +
                            QString::number(g->IndexOfTrace(t)),
                        x, y);
        };
        figure.MouseOverBox = [this, graphName](Graph *g, int x, int y, double, double) {
            return note(QStringLiteral("MouseOverBox") + graphName(g), x, y);
        };
        figure.MouseOverGraph = [this, graphName](Graph *g, int x, int y) {
            return note(QStringLiteral("MouseOverGraph") + graphName(g), x, y);
        };
        figure.MouseMove = [this](int x, int y) { note(QStringLiteral("MouseMove"), x, y); };
        figure.MouseDrag = [this](int x, int y) { note(QStringLiteral("MouseDrag"), x, y); };
        figure.DoubleClick = [this](int x, int y) { note(QStringLiteral("DoubleClick"), x, y); };
        // The deltas are left out of the log; the scaling test puts in its own handler to see
        // them.
        figure.MouseWheel = [this](int x, int y, int, int) {
            return note(QStringLiteral("MouseWheel"), x, y);
        };
    }
};

} // namespace

// MouseDown comes first and ends the chain if it claims. Otherwise exactly one target is asked:
// the first trace hit, else the box, else the graph, else the figure. An unclaimed press does not
// fall through to the next level, so (30, 30) in graph 0's box never raises MouseDownGraph0.
TEST(FigureMouse, PressesAreOfferedFromTheMostSpecificTarget)
{
    struct Case
    {
        QPoint at;
        QStringList claimers;
        // The value Event_MouseDown returns: true if a handler claimed the press, and also true
        // outside the graphs, where (450, 10) lies right of the 400 pixel layout and nobody has to
        // claim it.
        bool held;
        QStringList log;
    } cases[] = {
        {{450, 10}, {}, true, {"MouseDown 450,10", "MouseDownFigure 450,10"}},
        {{30, 30}, {}, false, {"MouseDown 30,30", "MouseDownBox0 30,30"}},
        {{5, 5}, {"MouseDownGraph0"}, true, {"MouseDown 5,5", "MouseDownGraph0 5,5"}},
        // Two traces under the pointer: only the first is offered, whatever it answers.
        {{99, 100}, {}, false, {"MouseDown 99,100", "MouseDownTrace0.0 99,100"}},
        {{99, 100}, {"MouseDown"}, true, {"MouseDown 99,100"}},
    };
    for (const Case &c : cases) {
        // A new fixture for each case starts with an empty log and keeps no press from the case
        // before.
        ChainFixture f;
        f.attachAll();
        f.claimers = c.claimers;
        EXPECT_EQ(f.figure.Event_MouseDown(c.at.x(), c.at.y()), c.held) << c.at.x();
        EXPECT_EQ(f.log, c.log) << c.at.x();
    }
}

// Unlike a press, a release falls through: each trace hit, then box, graph and figure, until a
// handler returns true. At (200, 10) x is the far edge of graph 0 and the near edge of graph 1,
// while y lies in the top margin, so two graphs but no box are asked. Event_MouseUp is called
// without a press before it and needs none.
TEST(FigureMouse, ReleasesRunTheWholeClickChainUntilOneClaimsIt)
{
    struct Case
    {
        QPoint at;
        QStringList claimers;
        QStringList log;
    } cases[] = {
        {{450, 10}, {}, {"FigureClick 450,10"}},
        {{99, 100},
         {},
         {"TraceClick0.0 99,100", "TraceClick0.1 99,100", "BoxClick0 99,100", "GraphClick0 99,100",
          "FigureClick 99,100"}},
        {{99, 100}, {"TraceClick0.1"}, {"TraceClick0.0 99,100", "TraceClick0.1 99,100"}},
        // The shared boundary line belongs to both graphs.
        {{200, 10}, {}, {"GraphClick0 200,10", "GraphClick1 200,10", "FigureClick 200,10"}},
        {{200, 10}, {"GraphClick0"}, {"GraphClick0 200,10"}},
    };
    for (const Case &c : cases) {
        ChainFixture f;
        f.attachAll();
        f.claimers = c.claimers;
        f.figure.Event_MouseUp(c.at.x(), c.at.y());
        EXPECT_EQ(f.log, c.log) << c.at.x();
    }
}

// Hover asks each trace hit and then the box, and stops there: an unclaimed MouseOverBox is not
// followed by MouseOverGraph. The graph is asked only in its margins, as at (5, 5), and MouseMove
// is raised only where no graph lies.
TEST(FigureMouse, HoverOffersTracesThenTheBoxAndMouseMoveOnlyOutsideGraphs)
{
    struct Case
    {
        QPoint at;
        QStringList claimers;
        QStringList log;
    } cases[] = {
        {{99, 100},
         {},
         {"MouseOverTrace0.0 99,100", "MouseOverTrace0.1 99,100", "MouseOverBox0 99,100"}},
        {{99, 100}, {"MouseOverTrace0.0"}, {"MouseOverTrace0.0 99,100"}},
        {{30, 30}, {}, {"MouseOverBox0 30,30"}},
        {{5, 5}, {}, {"MouseOverGraph0 5,5"}},
        {{450, 10}, {}, {"MouseMove 450,10"}},
    };
    for (const Case &c : cases) {
        ChainFixture f;
        f.attachAll();
        f.claimers = c.claimers;
        f.figure.Event_MouseMove(c.at.x(), c.at.y());
        EXPECT_EQ(f.log, c.log) << c.at.x();
    }
}

TEST(FigureMouse, PositionsAreScaledAfterMouseDownAndDeltasAreNot)
{
    ChainFixture f;
    f.attachAll();
    // MouseDown gets the raw position 5,20, and the targets after it get 10,40. A handler that
    // mixes the two kinds of position would be off by the factor.
    f.figure.scale = 2;
    f.figure.Event_MouseDown(5, 20);
    // Replaces the handler of attachAll to log the deltas as well: the position 3,4 arrives as
    // 6,8, while 1 and -2 pass unchanged.
    f.figure.MouseWheel = [&f](int x, int y, int dx, int dy) {
        f.log.append(QStringLiteral("MouseWheel %1,%2 %3 %4").arg(x).arg(y).arg(dx).arg(dy));
        return true;
    };
    EXPECT_TRUE(f.figure.Event_MouseWheel(3, 4, 1, -2));
    EXPECT_EQ(f.log,
              (QStringList{"MouseDown 5,20", "MouseDownGraph0 10,40", "MouseWheel 6,8 1 -2"}));
    EXPECT_EQ(f.figure.ScalingFactor(), 2);
}

TEST(FigureMouse, SwitchedOffHitTestingStillReportsPressReleaseDragAndWheel)
{
    ChainFixture f;
    f.attachAll();
    f.figure.EnableMouseEvents = false;
    // Without hit testing the answer is MouseDown's own, here false, although the point lies on
    // two traces.
    EXPECT_FALSE(f.figure.Event_MouseDown(99, 100));
    f.figure.Event_MouseMove(99, 100);
    // One entry covers both calls: the press raised MouseDown alone and the move raised nothing.
    EXPECT_EQ(f.log, QStringList{"MouseDown 99,100"});
    f.log.clear();
    f.claimers = {"MouseDown"};
    EXPECT_TRUE(f.figure.Event_MouseDown(30, 30));
    f.figure.Event_MouseDrag(31, 31);
    f.figure.Event_DoubleClick(31, 31);
    f.figure.Event_MouseWheel(31, 31, 0, 1);
    // The release still looks for its targets with the switch off. No trace passes (30, 30), so
    // the chain starts at the box.
    f.figure.Event_MouseUp(30, 30);
    EXPECT_EQ(f.log, (QStringList{"MouseDown 30,30", "MouseDrag 31,31", "DoubleClick 31,31",
                                  "MouseWheel 31,31", "BoxClick0 30,30", "GraphClick0 30,30",
                                  "FigureClick 30,30"}));
}

// attachAll is left out on purpose: each event must cope with handlers that were never set.
TEST(FigureMouse, WithoutHandlersNothingIsClaimed)
{
    ChainFixture f;
    EXPECT_FALSE(f.figure.Event_MouseWheel(1, 1, 0, 1));
    EXPECT_FALSE(f.figure.Event_MouseDown(99, 100));
    EXPECT_TRUE(f.figure.Event_MouseDown(450, 10)); // outside every graph the press is kept
}

TEST(FigureMouse, RealMouseEventsReachTheChain)
{
    ChainFixture f;
    f.attachAll();
    // The widget is made wider than the 400 pixel layout, so that x = 450 is inside the widget but
    // outside both graphs.
    f.figure.resize(460, 200);
    f.figure.show();
    QTest::mousePress(&f.figure, Qt::LeftButton, {}, QPoint(450, 10));
    // The press at (450, 10) was held, so this move counts as a drag and the release that follows
    // as a click.
    QTest::mouseMove(&f.figure, QPoint(452, 12));
    QTest::mouseRelease(&f.figure, Qt::LeftButton, {}, QPoint(452, 12));
    QTest::mousePress(&f.figure, Qt::LeftButton, {}, QPoint(30, 30));
    // The box handler did not claim this press, so its release raises no click and the log ends
    // with MouseDownBox0.
    QTest::mouseRelease(&f.figure, Qt::LeftButton, {}, QPoint(30, 30));
    // Hovering on the way is reported too; only the press chain matters here.
    f.log.removeIf(
        [](const QString &entry) { return entry.startsWith(QStringLiteral("MouseMove ")); });
    EXPECT_EQ(f.log, (QStringList{"MouseDown 450,10", "MouseDownFigure 450,10", "MouseDrag 452,12",
                                  "FigureClick 452,12", "MouseDown 30,30", "MouseDownBox0 30,30"}));
}
