/*
 * Checks what a graph stores and answers between drawings; no test here draws. Each test sets up
 * its own PlacedGraph, changes the graph through plots, limits or setters and reads the state
 * back, so the tests share nothing. Plotting adds a trace, picks its colour by its position and
 * may move the limits, and moved limits rebuild the ticks. Wrong input is met in three ways: lists
 * of unequal length give a null trace, a limits list of the wrong size is ignored, and an index
 * out of range throws.
 */
#include "ChartFixture.h"

#include "charts/Legend.h"
#include "charts/TextLabel.h"
#include "charts/Trace.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(GraphModel, NewTracesTakeTheColourCycleInOrderAndWrapAfterNine)
{
    PlacedGraph p;
    const QList<QRgb> expected{0x0000FF, 0x00CC00, 0xFF0000, 0x00CCCC, 0xFF00FF,
                               0xDDDD00, 0x942192, 0xFFB600, 0xAA7942, 0x0000FF};
    for (QRgb rgb : expected) {
        Trace *t = p.graph.Plot({1, 2}, false);
        ASSERT_NE(t, nullptr);
        // QColor::rgb() sets the alpha byte to FF, so it is masked off before comparing.
        EXPECT_EQ(t->LineColor.rgb() & 0xFFFFFF, rgb);
    }
}

// The red trace uses up the first position although it never takes that blue, so the next trace
// gets the second colour, green.
TEST(GraphModel, ANamedColourStaysAndStillCountsForTheNextPosition)
{
    PlacedGraph p;
    Trace *red = p.graph.Plot({0, 1}, {1, 2}, QStringLiteral("r"), false);
    Trace *next = p.graph.Plot({1, 2}, false);
    EXPECT_EQ(red->LineColor, QColor(0xFF, 0, 0));
    EXPECT_EQ(next->LineColor, QColor(0x00, 0xCC, 0x00));
}

TEST(GraphModel, PlotRefusesListsOfDifferentLengthAndTakesEmptyOnes)
{
    PlacedGraph p;
    EXPECT_EQ(p.graph.Plot({1, 2, 3, 4}, {1, 2, 3, 4, 5}, QString(), false), nullptr);
    EXPECT_EQ(p.graph.StemPlot({1, 2}, {1}), nullptr);
    // A refused plot must not leave a half-built trace in the list.
    EXPECT_EQ(p.graph.TraceCount(), 0);
    Trace *empty = p.graph.Plot(QList<double>{}, true);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->x.isEmpty());
    EXPECT_EQ(p.graph.TraceCount(), 1);
}

TEST(GraphModel, TheOneListPlotNumbersThePoints)
{
    PlacedGraph p;
    Trace *t = p.graph.Plot({7, 8, 9}, false);
    EXPECT_EQ(t->x, (QList<double>{0, 1, 2}));
    EXPECT_EQ(t->y, (QList<double>{7, 8, 9}));
}

TEST(GraphModel, StemPlotReachesZeroAndDrawsFilledCirclesWithoutLine)
{
    PlacedGraph p;
    Trace *t = p.graph.StemPlot({3, 5, 4});
    // The values 3, 5 and 4 are all above zero, so a minimum of 0 shows that the limits were
    // stretched to hold the feet of the stems.
    EXPECT_EQ(p.graph.MinY(), 0);
    EXPECT_EQ(t->MarkerStyle, Trace::Circle);
    EXPECT_EQ(t->LineStyle, Trace::NoLine);
    EXPECT_TRUE(t->MarkerSolid);
    EXPECT_TRUE(t->Stem);
    // Y ticks were rebuilt for the moved limits.
    EXPECT_EQ(p.graph.YTick().constFirst(), 0);
}

TEST(GraphModel, LimitsTakeOnlyFourValues)
{
    PlacedGraph p;
    p.graph.SetLimits(0, 10, 0, 20);
    // Three values are ignored as a whole: none of them replaces a limit.
    p.graph.setLimits({1, 2, 3});
    EXPECT_EQ(p.graph.Limits(), (QList<double>{0, 10, 0, 20}));
    p.graph.setLimits({-5, 5, 1, 2});
    EXPECT_EQ(p.graph.Limits(), (QList<double>{-5, 5, 1, 2}));
    // The ticks followed the new limits.
    EXPECT_EQ(p.graph.XTick().constFirst(), -5);
    EXPECT_EQ(p.graph.XTick().constLast(), 5);
}

// A width of 100 from 10 covers 10 to 110 inclusive, so neighbouring graphs share their boundary
// line. The margins are passed as left, top, right, bottom and put the box at 15 to 103 across and
// 26 to 62 down.
TEST(GraphModel, AreaAndBoxHitTestsIncludeTheirFarEdges)
{
    PlacedGraph p;
    p.place(10, 20, 100, 50, 5, 6, 7, 8);
    EXPECT_TRUE(p.graph.Contains(110, 70));
    EXPECT_FALSE(p.graph.Contains(111, 70));
    EXPECT_TRUE(p.graph.Contains(10, 20));
    EXPECT_FALSE(p.graph.Contains(9, 20));
    EXPECT_TRUE(p.graph.BoxContains(15, 26));
    EXPECT_TRUE(p.graph.BoxContains(10 + 100 - 7, 20 + 50 - 8));
    EXPECT_FALSE(p.graph.BoxContains(10 + 100 - 6, 30));
    EXPECT_FALSE(p.graph.BoxContains(14, 30));
}

// Initialize clears the data, title and legend, but text labels and the axis scale type survive. A
// caller who wants those gone has to reset them separately.
TEST(GraphModel, InitializeDropsTracesKeepsTextLabelsAndHidesTheLegend)
{
    PlacedGraph p;
    p.graph.Plot({1, 2}, false);
    p.graph.AddTextLabel(QStringLiteral("note"), 1, 1);
    p.graph.setShowLegend(true);
    p.graph.Title = QStringLiteral("T");
    p.graph.setYScaleType(1);
    p.graph.Initialize();
    EXPECT_EQ(p.graph.TraceCount(), 0);
    EXPECT_EQ(p.graph.TextLabelCount(), 1);
    EXPECT_FALSE(p.graph.ShowLegend());
    EXPECT_TRUE(p.graph.Title.isEmpty());
    EXPECT_EQ(p.graph.YScaleType(), 1);
}

TEST(GraphModel, ShowLegendFollowsTheSetter)
{
    PlacedGraph p;
    EXPECT_FALSE(p.graph.ShowLegend());
    p.graph.setShowLegend(true);
    EXPECT_TRUE(p.graph.ShowLegend());
    EXPECT_TRUE(p.graph.legend()->Visible);
}

TEST(GraphModel, TraceAndLabelListsAreTheGraphsOwnAndIndexesAreChecked)
{
    PlacedGraph p;
    Trace *a = p.graph.Plot({1}, false);
    Trace *b = p.graph.Plot({2}, false);
    EXPECT_EQ(p.graph.IndexOfTrace(b), 1);
    // Building a trace for the graph does not add it to the graph's list, so its index is -1.
    Trace stranger(&p.graph);
    EXPECT_EQ(p.graph.IndexOfTrace(&stranger), -1);
    // Later traces move down by one, so b goes from index 1 to 0. The pointer a is not used after
    // this line.
    p.graph.Traces().removeFirst();
    EXPECT_EQ(p.graph.TraceCount(), 1);
    EXPECT_EQ(p.graph.trace(0), b);
    EXPECT_THROW(p.graph.trace(1), std::out_of_range);
    EXPECT_THROW(p.graph.textLabel(0), std::out_of_range);
    Q_UNUSED(a);
}

// A position cannot be wrapped round a list of length zero, so an empty cycle needs its own
// answer.
TEST(GraphModel, AnEmptiedColourCycleGivesBlackInsteadOfFailing)
{
    PlacedGraph p;
    p.graph.TraceColors().clear();
    Trace *t = p.graph.Plot({1, 2}, false);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->LineColor, QColor(0, 0, 0));
}
