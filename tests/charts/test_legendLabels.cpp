// The legend's size, place and entries, and text labels.
#include "ChartFixture.h"
#include "RecordingGraphics.h"

#include "charts/Legend.h"
#include "charts/TextLabel.h"
#include "charts/Trace.h"

#include <gtest/gtest.h>

namespace {

// A graph whose last drawing left the plot box at left 10, top 20, 200 x 100.
struct LegendGraph : PlacedGraph
{
    // Sets the box directly, because drawing the legend reads BoxDimensions and only a drawing of
    // the whole graph would compute it. The height comes first: LegendGraph(100, 40) is 100 high
    // and 40 wide.
    explicit LegendGraph(int boxHeight = 100, int boxWidth = 200)
    {
        graph.BoxDimensions = {10, 20, boxWidth, boxHeight};
        graph.setShowLegend(true);
    }
    // Draws the legend alone, so the graph's own lines and strings cannot mix with the recorded
    // ones.
    QStringList draw(const QStringList &only = {})
    {
        RecordingGraphics g;
        g.only = only;
        graph.legend()->Draw(&g);
        return g.calls;
    }
    Trace *add(const QString &name)
    {
        Trace *t = graph.Plot({1}, false);
        t->DisplayName = name;
        return t;
    }
};

} // namespace

// The width is 3 x 5 + 1 + 36 = 52 with no name to add, and the height is two margins, 10. The
// left edge follows from the box's right edge: 10 + 200 - 5 - 52 = 153.
TEST(Legend, AnEmptyLegendIsABoxOfMarginsAndSampleAtTheTopRight)
{
    LegendGraph l;
    EXPECT_EQ(l.draw(),
              (QStringList{"font Arial", "size 11", "pen 1", "color FFFFFF",
                           "fillrect 153 25 52 10", "color 000000", "rect 153 25 52 10"}));
}

TEST(Legend, HiddenTracesWidenTheBoxButGetNoEntry)
{
    LegendGraph l;
    l.add(QStringLiteral("A long hidden name"))->Visible = false; // 18 x 5.5 = 99 wide
    l.add(QStringLiteral("ab"));
    const QStringList calls = l.draw({"rect", "string"});
    // Width 3 x 5 + 99 + 1 + 36; one line of 13.75 truncated to 13, plus 2 x 5.
    EXPECT_EQ(calls, (QStringList{"rect 54 25 151 23", "string \"ab\" 148 38 151"}));
}

TEST(Legend, LocationsOutsideTheTableStoreZero)
{
    LegendGraph l;
    for (int code : {9, -1}) {
        // An unknown code is replaced when it is set, so Location() reports 0, the top right
        // corner, and not the number passed in.
        l.graph.legend()->setLocation(code);
        EXPECT_EQ(l.graph.legend()->Location(), 0) << code;
    }
    // Each place keeps 5 pixels from the edges it touches and is centred otherwise: 10 + (200 -
    // 52) / 2 = 84 across, 20 + (100 - 10) / 2 = 65 down, and 120 - 5 - 10 = 105 at the bottom.
    const std::pair<int, const char *> places[] = {
        {1, "rect 15 25 52 10"}, {2, "rect 153 105 52 10"}, {3, "rect 15 105 52 10"},
        {4, "rect 84 25 52 10"}, {5, "rect 84 105 52 10"},  {6, "rect 153 65 52 10"},
        {7, "rect 15 65 52 10"}};
    for (const auto &[code, rect] : places) {
        l.graph.legend()->setLocation(code);
        EXPECT_EQ(l.draw({"rect"}), QStringList{QString::fromLatin1(rect)}) << code;
    }
}

TEST(Legend, EntriesThatDoNotFitEndInAnEllipsis)
{
    // The inner height of a 60 high box is 50: three lines of 13 fit, a fourth does not.
    LegendGraph fits(60);
    for (const char *name : {"a", "b", "c"})
        fits.add(QString::fromLatin1(name));
    EXPECT_EQ(fits.draw({"string"}).size(), 3);
    // Five names want 5 x 13 = 65 pixels. The ellipsis takes the place of the last entry that
    // fits, so the strings are "a", "b" and "...", still three.
    LegendGraph crowded(60);
    for (const char *name : {"a", "b", "c", "d", "e"})
        crowded.add(QString::fromLatin1(name));
    const QStringList strings = crowded.draw({"string"});
    ASSERT_EQ(strings.size(), 3);
    EXPECT_TRUE(strings.at(2).startsWith(QStringLiteral("string \"...\"")));
}

TEST(Legend, ANarrowBoxCutsTheFrameAndShortensTheNames)
{
    // The name alone is 9 x 5.5 = 49.5 wide, but the frame may take only 40 - 2 x 5 = 30. The
    // string call ends with that same width, and the height of one line, 23, is not affected.
    LegendGraph l(100, 40);
    l.add(QStringLiteral("wide name"));
    const QStringList calls = l.draw({"rect", "string"});
    ASSERT_EQ(calls.size(), 2);
    EXPECT_TRUE(calls.at(0).endsWith(QStringLiteral(" 30 23"))) << calls.at(0).toStdString();
    EXPECT_TRUE(calls.at(1).endsWith(QStringLiteral(" 30"))) << calls.at(1).toStdString();
}

TEST(Legend, SamplesUseTheTracesOwnLineAndMarker)
{
    LegendGraph l;
    Trace *t = l.add(QStringLiteral("x"));
    // A plus is made of two lines, so with the sample line there are three to expect. The name's
    // 5.5 is cut to 5, which makes the legend 15 + 5 + 1 + 36 = 57 wide and starts it at 210 - 5 -
    // 57 = 148.
    t->MarkerStyle = Trace::Plus;
    t->LineWidth = 1;
    const QStringList lines = l.draw({"line"});
    // Names end at r = 148 + 5 + 5 + 1 = 159; the sample runs from 164 to 200 at 38 - 6 = 32,
    // its marker in the middle, the line over it.
    EXPECT_EQ(lines,
              (QStringList{"line 182 29 182 35", "line 179 32 185 32", "line 164 32 200 32"}));
}

TEST(Legend, AtScalingFactorTwoMarginSampleAndTextDouble)
{
    LegendGraph l;
    l.owner.sf = 2;
    // Margins become 10 and the sample 72, but the single spare pixel stays one: 3 x 10 + 1 + 72 =
    // 103. The left edge is then 210 - 10 - 103 = 97.
    EXPECT_EQ(l.draw({"size", "rect"}), (QStringList{"size 22", "rect 97 30 103 20"}));
}

TEST(TextLabel, FollowsItsDataThroughLimitChanges)
{
    PlacedGraph p;
    p.place(0, 0, 101, 201);
    p.graph.SetLimits(0, 10, 0, 20);
    TextLabel *label = p.graph.AddTextLabel(QStringLiteral("peak"), 5, 10);
    RecordingGraphics g;
    label->Draw(&g);
    // The label keeps data coordinates and is placed anew at each drawing: 5 of 10 is column 50 of
    // 100, and 5 of 20 is column 25. The Y limits have not moved, so the row stays 100.
    p.graph.setMaxX(20);
    label->Draw(&g);
    EXPECT_EQ(g.calls, (QStringList{"text \"peak\" Arial 000000 h0 v0 12 50 100 0",
                                    "text \"peak\" Arial 000000 h0 v0 12 25 100 0"}));
}

TEST(TextLabel, AlignmentFontScaleRotationAndVisibility)
{
    PlacedGraph p;
    p.place(0, 0, 101, 101);
    p.graph.SetLimits(0, 10, 0, 10);
    TextLabel *label = p.graph.AddTextLabel(QStringLiteral("t"), 0, 0);
    label->HorizontalAlignment = 2;
    label->VerticalAlignment = 2;
    label->Rotation = 90;
    // The graph's font is used and the label's own is passed over, so the call names Courier.
    label->TextFont = QStringLiteral("Ignored");
    p.graph.TextFont = QStringLiteral("Courier");
    p.owner.sf = 2;
    RecordingGraphics g;
    label->Draw(&g);
    label->Visible = false;
    label->Draw(&g);
    // The second drawing, with Visible off, must add no call.
    ASSERT_EQ(g.calls.size(), 1);
    // The size doubles to 24 but the position does not scale: the data point (0, 0) stays at the
    // bottom left pixel 0, 100. The 90 degrees are handed on as radians.
    EXPECT_EQ(g.calls.at(0), QStringLiteral("text \"t\" Courier 000000 h2 v2 24 0 100 1.570796"));
}
