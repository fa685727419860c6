// The drawing of a whole graph: margins, box, grids, ticks, labels and the order of the parts.
#include "ChartFixture.h"
#include "RecordingGraphics.h"
#include "TestFiles.h"

#include "charts/Legend.h"
#include "charts/Trace.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

// Draws into a new recorder and returns its calls, limited to the kinds named in only; an empty
// list keeps them all. Drawing also computes the margins and BoxDimensions, so tests call this
// before reading them, even when they drop the result.
QStringList drawn(Graph &graph, const QStringList &only = {})
{
    RecordingGraphics g;
    g.only = only;
    graph.Draw(&g);
    return g.calls;
}

// A reference graph small enough to read: title, axis labels, two traces, legend and a label.
void buildReference(PlacedGraph &p)
{
    p.place(0, 0, 240, 160);
    p.graph.Title = QStringLiteral("Ref");
    p.graph.XLabel = QStringLiteral("x");
    p.graph.YLabel = QStringLiteral("y");
    Trace *a = p.graph.Plot({0, 1, 2}, {0, 2, 1}, QStringLiteral("o"), true);
    a->DisplayName = QStringLiteral("A");
    Trace *b = p.graph.Plot({0, 2}, {1, 1}, QStringLiteral("-- r"), true);
    b->DisplayName = QStringLiteral("B");
    // New limits rebuild the tick lists, so the limits must be set before the ticks. In the other
    // order the hand-picked ticks would be lost.
    p.graph.SetLimits(0, 2, 0, 2);
    p.graph.setXTick({0, 1, 2});
    p.graph.setYTick({0, 2});
    p.graph.setShowLegend(true);
    p.graph.AddTextLabel(QStringLiteral("top"), 1, 2);
}

} // namespace

TEST(GraphDrawing, TheBaseMarginAtScalingFactorsOneAndTwo)
{
    for (double sf : {1.0, 2.0}) {
        PlacedGraph p;
        p.owner.sf = sf;
        p.place(0, 0, 300, 200);
        // A single X tick label and an empty Y list add no room, so each side keeps its base
        // margin: 20 at factor one, 40 at factor two. The box is what remains, 260 x 160 and then
        // 220 x 120.
        p.graph.XTickLabel = {QStringLiteral("only")};
        p.graph.YTickLabel.clear();
        drawn(p.graph);
        const int e = int(20 * sf);
        EXPECT_EQ(p.graph.MarginLeft(), e);
        EXPECT_EQ(p.graph.MarginTop(), e);
        EXPECT_EQ(p.graph.MarginRight(), e);
        EXPECT_EQ(p.graph.MarginBottom(), e);
        EXPECT_EQ(p.graph.BoxDimensions, (std::array<int, 4>{e, e, 300 - 2 * e, 200 - 2 * e}));
    }
}

// The recorder's text is 0.75 of the font size high above the baseline and half the size wide per
// character, which makes the margins exact. The title "T" is 9 wide, so it starts at (300 - 9) / 2
// = 145.5, and its baseline is 43 - 10 = 33.
TEST(GraphDrawing, TitleLabelsAndTickLabelsMakeRoom)
{
    PlacedGraph p;
    p.place(0, 0, 300, 200);
    p.graph.Title = QStringLiteral("T");
    p.graph.XLabel = QStringLiteral("X");
    p.graph.YLabel = QStringLiteral("Y");
    p.graph.SetLimits(0, 10, 0, 100);
    const QStringList strings = drawn(p.graph, {"string"});
    // Title 18: ascent 13.5; axis labels 14: 10.5; ticks 12: 9, widest Y label "100" 18.
    EXPECT_EQ(p.graph.MarginTop(), int(13.5 + 20 + 10));
    // In numbers: 9 + 40 + 3 = 52 at the bottom and 40 + 18 + 4 = 62 on the left. The axis label's
    // 40.5 is cut to 40 before the tick labels are added.
    EXPECT_EQ(p.graph.MarginBottom(), int(9 + int(10.5 + 20 + 10) + 3));
    EXPECT_EQ(p.graph.MarginLeft(), int(int(10.5 + 20 + 10) + 18 + 4));
    EXPECT_EQ(p.graph.MarginRight(), 20);
    // The title's baseline lies 10 pixels above the box, centred over the whole area.
    EXPECT_TRUE(strings.contains(QStringLiteral("string \"T\" 145.5 33")));
}

TEST(GraphDrawing, TicksOnALimitAreLabelledWithoutMarkOrGridAndOutsideOnesAreLeftOut)
{
    PlacedGraph p;
    // With margins of 20 a width of 121 leaves columns 20 to 100, that is 80 steps, so the tick at
    // 5 falls exactly on column 60.
    p.place(0, 0, 121, 121);
    p.graph.SetLimits(0, 10, 0, 10);
    p.graph.setXTick({0, 5, 11});
    // Without Y ticks the recorded lines and strings all belong to the X axis.
    p.graph.setYTick({});
    p.graph.XTickLabel = {QStringLiteral("a"), QStringLiteral("b")};
    // Grid lines come before the labels and marks. Tick 0 lies on the limit and gets only its
    // label, centred at 20 - 3 = 17; tick 5 gets grid, two marks and label; tick 11 is beyond the
    // limit and gets nothing.
    const QStringList calls = drawn(p.graph, {"line", "string"});
    // Box columns 20 to 100, rows 20 to 88, with the X tick labels' room below.
    EXPECT_EQ(calls, (QStringList{"line 60 88 60 20", "string \"a\" 17 100", "line 60 88 60 83",
                                  "line 60 20 60 25", "string \"b\" 57 100"}));
}

TEST(GraphDrawing, ATickListLongerThanItsLabelsDrawsTheRestUnlabelled)
{
    PlacedGraph p;
    p.place(0, 0, 121, 121);
    p.graph.SetLimits(0, 10, 0, 10);
    p.graph.setXTick({});
    p.graph.setYTick({2, 4, 6});
    p.graph.YTickLabel = {QStringLiteral("2")};
    // With the grid off the only lines are marks, two for each of the three ticks, which gives the
    // six below.
    p.graph.Grid = false;
    const QStringList calls = drawn(p.graph, {"line", "string"});
    EXPECT_EQ(calls.filter(QStringLiteral("string")).size(), 1);
    EXPECT_EQ(calls.filter(QStringLiteral("line")).size(), 6);
}

TEST(GraphDrawing, TickMarksAndSelectionFramesAtScalingFactorTwo)
{
    PlacedGraph p;
    p.owner.sf = 2;
    p.place(0, 0, 300, 300);
    p.graph.SetLimits(0, 10, 0, 10);
    p.graph.setXTick({5});
    p.graph.setYTick({5});
    p.graph.Grid = false;
    p.graph.GraphSelected = true;
    p.graph.BoxSelected = true;
    // With the box's own frame off, the second rectangle recorded can only be the selection frame.
    p.graph.BoxFrame = false;
    const QStringList calls = drawn(p.graph, {"line", "pen", "rect"});
    const QStringList lines = calls.filter(QStringLiteral("line"));
    // The box covers 40 to 259, so the value 5 lands at 40 + 109.5, cut to 149. The X marks are 5
    // long here just as they are at factor one.
    ASSERT_EQ(lines.size(), 4);
    // X marks 5 long, Y marks 10 long.
    EXPECT_EQ(lines.at(0), QStringLiteral("line 149 259 149 254"));
    EXPECT_EQ(lines.at(1), QStringLiteral("line 149 40 149 45"));
    EXPECT_EQ(lines.at(2), QStringLiteral("line 40 149 50 149"));
    EXPECT_EQ(lines.at(3), QStringLiteral("line 259 149 249 149"));
    // The graph's selection frame is drawn before the box's, and both are drawn with pen 6.
    EXPECT_EQ(calls.mid(0, 5),
              (QStringList{"pen 2", "pen 6", "rect 0 0 300 300", "pen 2", "pen 6"}));
    EXPECT_EQ(calls.at(5), QStringLiteral("rect 40 40 220 220"));
}

TEST(GraphDrawing, GridSwitchesAndLogarithmicAxesLimitTheMinorGrid)
{
    PlacedGraph p;
    p.place(0, 0, 200, 200);
    p.graph.SetLimits(1, 100, 0, 10);
    p.graph.MinorGrid = true;
    p.graph.Grid = false;
    // Grid is the master switch: with it off, MinorGrid alone draws nothing.
    EXPECT_TRUE(drawn(p.graph, {"color"}).filter(QStringLiteral("DFDFDF")).isEmpty());
    p.graph.Grid = true;
    p.graph.setXScaleType(1);
    p.graph.SetLimits(1, 100, 0, 10);
    RecordingGraphics g;
    p.graph.Draw(&g);
    const qsizetype minorStart = g.calls.indexOf(QStringLiteral("color DFDFDF"));
    const qsizetype majorStart = g.calls.indexOf(QStringLiteral("color C0C0C0"));
    ASSERT_GE(minorStart, 0);
    // The minor lines are those between the two colour calls, which also requires the minor grid
    // to be drawn before the major one.
    const QStringList minor = g.calls.mid(minorStart + 1, majorStart - minorStart - 1);
    // With a logarithmic X axis only horizontal minor lines remain. They start at the box's left
    // edge: 20 + 12 for the label "10" + 4 = 36.
    EXPECT_EQ(minor.size(), 40);
    for (const QString &line : minor)
        EXPECT_TRUE(line.startsWith(QStringLiteral("line 36 "))) << line.toStdString();
}

// Compares the full list of calls in order, one per line of the data file. Any change to a
// position, colour or drawing order therefore shows up here, and a failure prints the new list in
// the file's own form.
TEST(GraphDrawing, TheReferenceGraphDrawsAsRecorded)
{
    PlacedGraph p;
    buildReference(p);
    const QStringList calls = drawn(p.graph);
    QFile expected(TestFiles::sourcePath(QStringLiteral("tests/charts/data/referenceGraph.txt")));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines =
        QString::fromUtf8(expected.readAll()).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(calls, lines) << calls.join(u'\n').toStdString();
    // The legend sits in the box this drawing recorded, over the traces, under the label.
    const qsizetype legend = calls.indexOf(QStringLiteral("size 11"));
    EXPECT_GT(legend, calls.indexOf(QStringLiteral("color FF0000")));
    const qsizetype label = calls.indexOf(QRegularExpression(QStringLiteral("text \"top\".*")));
    // The legend is found by its font size 11. A legend that was not drawn gives -1 and fails the
    // check above; a label that was not drawn gives -1 and fails this one.
    EXPECT_LT(legend, label);
}
