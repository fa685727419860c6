// The chart canvas: its grid of graphs, their cells, drawing at a scale, and redraw requests.
#include "ChartFixture.h"
#include "RecordingGraphics.h"

#include "charts/Figure.h"
#include "charts/Graph.h"
#include "charts/Trace.h"
#include "platform/CooperativeThread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Counts the paint events sent to the object it is installed on.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False passes the event on, so the watched figure still paints.
        return false;
    }
};

QList<QRect> cells(Figure &figure)
{
    QList<QRect> out;
    for (const auto &g : figure.Graphs())
        out.append(QRect(g->Left(), g->Top(), g->Width(), g->Height()));
    return out;
}

// Runs the event loop for about the given time, since redraws arrive as events and would not
// happen during a plain sleep.
void processFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

// Initialize takes the highest graph index, not a count, and rows() and columns() are highest
// indices too. With n = 4 there are five graphs in a grid of two rows by three columns, reported
// as {1, 2}. An index of -1 means no graphs.
TEST(Figure, NearSquareGridsForOneToTwelveGraphs)
{
    const std::pair<int, int> shapes[] = {{0, 0}, {0, 1}, {1, 1}, {1, 1}, {1, 2}, {1, 2},
                                          {2, 2}, {2, 2}, {2, 2}, {2, 3}, {2, 3}, {2, 3}};
    for (int n = 0; n <= 11; ++n) {
        Figure figure;
        figure.Initialize(n);
        EXPECT_EQ(figure.GraphCount(), n + 1);
        EXPECT_EQ(std::make_pair(figure.rows(), figure.columns()), shapes[n]) << n;
    }
    Figure none;
    none.Initialize(-1);
    EXPECT_EQ(none.GraphCount(), 0);
}

// Each cell's size and position are truncated from the exact fraction. For 302 pixels in three
// columns the width is 100.67, cut to 100, and the third column starts at 201.33, cut to 201,
// which leaves one pixel free after the second.
TEST(Figure, CellsTruncateSizesAndPositionsSeparately)
{
    Figure figure;
    figure.Initialize(2);
    figure.SetGraphLocations(400, 300);
    EXPECT_EQ(cells(figure),
              (QList<QRect>{{0, 0, 200, 150}, {200, 0, 200, 150}, {0, 150, 200, 150}}));
    figure.SetGraphLocations(401, 301);
    EXPECT_EQ(cells(figure),
              (QList<QRect>{{0, 0, 200, 150}, {200, 0, 200, 150}, {0, 150, 200, 150}}));
    // Three graphs leave the last cell of the two-by-two grid without one.
    EXPECT_THROW(figure.graph(1, 1), std::out_of_range);
    figure.Initialize(0, 2);
    figure.SetGraphLocations(302, 50);
    EXPECT_EQ(cells(figure), (QList<QRect>{{0, 0, 100, 50}, {100, 0, 100, 50}, {201, 0, 100, 50}}));
}

// The index is row times the number of columns plus column, here 1 * 3 + 0 = 3. The column is not
// checked against the grid, so column 3 of row 0 reaches the same graph.
TEST(Figure, RowsAndColumnsAddressRowByRow)
{
    Figure figure;
    figure.Initialize(1, 2);
    EXPECT_EQ(figure.GraphCount(), 6);
    EXPECT_EQ(figure.graph(1, 0), figure.graph(3));
    EXPECT_EQ(figure.graph(0, 3), figure.graph(3));
    // A new Initialize replaces the six graphs instead of adding to them.
    figure.Initialize();
    EXPECT_EQ(figure.GraphCount(), 1);
    EXPECT_EQ(figure.graph(0, 0), figure.graph(0));
}

TEST(Figure, InitializeRestoresTheColoursAndGraphsBelongToTheirFigure)
{
    Figure figure;
    Figure other;
    other.Initialize();
    figure.setBackGroundColor(Qt::red);
    figure.setFrameColor(Qt::red);
    figure.Initialize();
    EXPECT_EQ(figure.BackGroundColor(), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(figure.FrameColor(), QColor(0, 0, 0));
    EXPECT_EQ(figure.IndexOfGraph(other.graph(0)), -1);
    EXPECT_EQ(figure.IndexOfGraph(figure.graph(0)), 0);
}

// Selection is kept in three places: the graph's box, the graph itself and each of its traces.
TEST(Figure, DeselectAllClearsEverySelectionFlag)
{
    Figure figure;
    figure.Initialize(1);
    for (const auto &g : figure.Graphs()) {
        g->BoxSelected = g->GraphSelected = true;
        g->Plot({1, 2}, false)->Selected = true;
    }
    figure.DeselectAll();
    for (const auto &g : figure.Graphs()) {
        EXPECT_FALSE(g->BoxSelected || g->GraphSelected);
        EXPECT_FALSE(g->trace(0)->Selected);
    }
}

// The order matters: the background is filled before the frame is drawn, and the finished layer is
// copied to the target last.
TEST(Figure, WithoutGraphsOnlyBackgroundAndFrameAreDrawn)
{
    Figure figure;
    figure.Initialize(-1);
    RecordingGraphics g(300, 200);
    figure.Draw(g, false, false);
    EXPECT_EQ(g.calls, (QStringList{"layer 300 200", "  antialias 1", "  color C0C0C0",
                                    "  fillrect 0 0 300 200", "  pen 1", "  color 000000",
                                    "  rect 0 0 300 200", "drawlayer 0 0 300 200"}));
}

TEST(Figure, APaintAtScaleTwoDrawsADoubleSizePictureShownAtTheControlsSize)
{
    ScaledFigure figure;
    figure.Initialize();
    figure.resize(300, 200);
    // The factor holds for one drawing only, as Draw sets it back to 1.
    figure.setScalingFactor(2);
    RecordingGraphics g(300, 200);
    g.only = {"layer", "drawlayer", "pen"};
    figure.Draw(g, false, false);
    EXPECT_EQ(g.calls.constFirst(), QStringLiteral("layer 600 400"));
    EXPECT_EQ(g.calls.at(1), QStringLiteral("  pen 2"));
    EXPECT_EQ(g.calls.constLast(), QStringLiteral("drawlayer 0 0 300 200"));
    // The graphs are laid out in the pixels of the enlarged layer, not in those of the control.
    EXPECT_EQ(figure.graph(0)->Width(), 600);
    EXPECT_EQ(figure.ScalingFactor(), 1);
    // The real paint reads the window's scale and ends at 1 again.
    figure.scale = 2;
    const QImage shot = figure.grab().toImage();
    EXPECT_EQ(figure.graph(0)->Width(), 600);
    EXPECT_EQ(figure.ScalingFactor(), 1);
    EXPECT_FALSE(shot.isNull());
}

// The control is 300 by 200 and the target 600 by 600. Keeping the aspect takes the smaller ratio,
// 2 instead of 3, which gives 600 by 400; without it the whole target is filled. The line width
// follows the factor set by the caller, which is back at 1 afterwards.
TEST(Figure, DrawToGraphicsKeepsTheAspectOnRequestAndUsesTheCallersScale)
{
    Figure figure;
    figure.Initialize();
    figure.resize(300, 200);
    RecordingGraphics kept(600, 600);
    kept.only = {"layer", "fillrect"};
    figure.DrawToGraphics(kept, true);
    // Drawn on the target itself, in its top 600 x 400.
    EXPECT_EQ(kept.calls.constFirst(), QStringLiteral("fillrect 0 0 600 400"));
    EXPECT_EQ(figure.graph(0)->Height(), 400);
    RecordingGraphics full(600, 600);
    full.only = {"layer", "fillrect", "pen"};
    figure.setScalingFactor(1.5);
    figure.DrawToGraphics(full, false);
    EXPECT_EQ(full.calls.mid(0, 2), (QStringList{"fillrect 0 0 600 600", "pen 1.5"}));
    // The filter would have recorded a layer, so an empty list shows that none was made.
    EXPECT_TRUE(full.callsOf(QStringLiteral("layer")).isEmpty());
    EXPECT_EQ(figure.ScalingFactor(), 1);
}

TEST(Figure, ZeroSizedTargetsDrawNothing)
{
    Figure figure;
    figure.Initialize();
    RecordingGraphics g(0, 300);
    figure.Draw(g, false, false);
    EXPECT_TRUE(g.calls.isEmpty());
}

// Requests made before the event loop gets to paint are merged into one.
TEST(Figure, RedrawRequestsFromAThreadGiveOnePaint)
{
    Figure figure;
    figure.Initialize();
    figure.resize(200, 100);
    figure.show();
    // Lets the paints caused by showing the window pass before counting starts.
    processFor(50);
    PaintCounter counter;
    figure.installEventFilter(&counter);
    Platform::CooperativeThread thread;
    thread.setRun([&figure](Platform::CooperativeThread &) -> QCoro::Task<> {
        figure.Redraw();
        figure.Redraw();
        figure.Redraw();
        co_return;
    });
    thread.start();
    processFor(100);
    EXPECT_EQ(counter.paints, 1);
    figure.Redraw();
    processFor(50);
    // The counter is not reset: one paint from the thread's three requests and one from this
    // single call.
    EXPECT_EQ(counter.paints, 2);
}
