// Trace styles, hit testing and drawing.
#include "ChartFixture.h"
#include "RecordingGraphics.h"

#include "charts/Trace.h"

#include <gtest/gtest.h>

namespace {

// A graph whose plot box maps values 1:1 to pixels: X 0..100 on columns 0..100, Y 0..100 on
// rows 100..0.
struct PixelGraph : PlacedGraph
{
    PixelGraph()
    {
        // A width of 101 pixels has 100 steps between its first and last column, as many as the
        // limits have units. That gives the 1:1 mapping the expected pixel numbers rely on.
        place(0, 0, 101, 101);
        graph.SetLimits(0, 100, 0, 100);
    }
    Trace *add(const QList<double> &x, const QList<double> &y, const QString &style = {})
    {
        return graph.Plot(x, y, style, false);
    }
};

} // namespace

TEST(TraceStyle, TokensChooseLineMarkerWidthAndColour)
{
    struct Case
    {
        const char *style;
        int line, marker, width;
        QRgb colour;
    } cases[] = {
        {"r o --", 3, 1, 1, 0xFF0000},
        {"--", 3, 8, 1, 0},
        {"o n", 4, 1, 1, 0},
        {"x 2 g :", 1, 2, 2, 0x00CC00},
        {"dotted dashed", 1, 8, 1, 0},
        {"X", 0, 2, 1, 0},
        {"Circle", 0, 1, 1, 0},
        {"2.9", 0, 8, 2, 0},
        {"0.5", 0, 8, 0, 0},
        {"-3", 0, 8, 1, 0},
        {"", 0, 8, 1, 0},
        {"r  o", 0, 1, 1, 0xFF0000},
        {"-. y t", 2, 7, 1, 0xDDDD00},
        {"BLUE * 4", 0, 4, 4, 0x0000FF},
    };
    // The order of the tokens does not matter and an empty one, from two spaces, is skipped. A
    // number is cut to a whole width, so 2.9 gives 2 and 0.5 gives 0, while -3 leaves the default
    // of 1.
    for (const Case &c : cases) {
        PlacedGraph p;
        Trace t(&p.graph, {}, {}, QString::fromLatin1(c.style));
        EXPECT_EQ(t.LineStyle, c.line) << c.style;
        EXPECT_EQ(t.MarkerStyle, c.marker) << c.style;
        EXPECT_EQ(t.LineWidth, c.width) << c.style;
        EXPECT_EQ(t.LineColor.rgb() & 0xFFFFFF, c.colour) << c.style;
    }
}

TEST(TraceStyle, TheGraphOnlyConstructorAndCopiedValues)
{
    PlacedGraph p;
    Trace bare(&p.graph);
    EXPECT_EQ(bare.LineStyle, 0);
    EXPECT_EQ(bare.LineWidth, 1);
    EXPECT_EQ(bare.MarkerStyle, 8);
    EXPECT_EQ(bare.MarkerSize, 7);
    EXPECT_EQ(bare.ContainsThreshold, 3);
    EXPECT_TRUE(bare.Visible);
    EXPECT_TRUE(bare.x.isEmpty());
    QList<double> xs{1, 2};
    Trace copied(&p.graph, xs, {3, 4}, QString());
    // QList shares its data until one side writes, so this changes the caller's list alone and the
    // trace keeps its 1.
    xs[0] = 99;
    EXPECT_EQ(copied.x.at(0), 1);
}

TEST(TraceHitTest, MarkersLinesAndTheirTolerances)
{
    PixelGraph p;
    Trace *t = p.add({100, 100}, {0, 0}); // one point drawn twice at (100, 100)
    t->x = {20, 80};
    t->y = {0, 0};
    // The segment runs along row 100 from column 20 to 80; the points are its ends.
    struct Case
    {
        double mx, my;
        bool hit;
        qsizetype index;
    } cases[] = {
        {23, 97, true, 0},  {24, 100, true, -1},  {50, 97.1, true, -1}, {50, 97, false, -1},
        {77, 103, true, 1}, {84, 100, false, -1}, {16, 100, false, -1},
    };
    // A point is hit up to and including 3 pixels away in each direction, so (23, 97) finds point
    // 0. The line needs a distance below 3: 97.1 is 2.9 away and hits, 97 does not. Past an end,
    // the pointer may be at most the line's length plus 3 from the other end: column 84 is 64 from
    // column 20, and the limit is 63.
    for (const Case &c : cases) {
        // The start value 42 is no possible result, so it shows that -1 is written both for a miss
        // and for a hit on the line.
        qsizetype index = 42;
        EXPECT_EQ(t->Contains(c.mx, c.my, index), c.hit) << c.mx << "," << c.my;
        EXPECT_EQ(index, c.index) << c.mx << "," << c.my;
    }
}

TEST(TraceHitTest, TheMarkersReachGrowsWithTheScalingFactor)
{
    PixelGraph p;
    Trace *t = p.add({100}, {0}, QStringLiteral("o n"));
    qsizetype index = -1;
    EXPECT_FALSE(t->Contains(106, 100, index));
    // The threshold of 3 doubles to 6 pixels, so column 106 is just reached from the point at 100
    // and 107 is not.
    p.owner.sf = 2;
    EXPECT_TRUE(t->Contains(106, 100, index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(t->Contains(107, 100, index));
}

TEST(TraceHitTest, PointsOnOnePixelReportTheFirstAndHiddenTracesStillHit)
{
    PixelGraph p;
    // The first two points both truncate to column 10, row 50 (10.2 and 10.7; 50 and 50.2), so the
    // second is dropped and index 0 is reported.
    Trace *t = p.add({10.2, 10.7, 60}, {50, 49.8, 50}, QStringLiteral("o"));
    t->Visible = false;
    qsizetype index = -1;
    EXPECT_TRUE(t->Contains(10, 50, index));
    EXPECT_EQ(index, 0);
}

TEST(TraceHitTest, NoLineMeansNoSegmentsButStemsStillCount)
{
    PixelGraph p;
    Trace *t = p.add({20, 80}, {50, 50}, QStringLiteral("n"));
    // Any value but -1 will do here: the miss must overwrite it.
    qsizetype index = 7;
    EXPECT_FALSE(t->Contains(50, 50, index));
    EXPECT_EQ(index, -1);
    t->Stem = true;
    // The stem in column 80 runs from row 50 down to the zero line at row 100. Row 75 is far from
    // the marker, so the stem alone makes the hit, and a stem reports no point.
    EXPECT_TRUE(t->Contains(80, 75, index));
    EXPECT_EQ(index, -1);
    Trace *none = p.add({}, {});
    // A trace without points returns before it touches the index, unlike the miss above, so the 7
    // stays.
    index = 7;
    EXPECT_FALSE(none->Contains(0, 0, index));
    EXPECT_EQ(index, 7);
}

TEST(TraceDrawing, HiddenOrInvisibleStylesDrawNothing)
{
    PixelGraph p;
    RecordingGraphics g;
    Trace *t = p.add({1, 2}, {1, 2});
    t->Visible = false;
    t->Draw(&g);
    Trace *bare = p.add({1, 2}, {1, 2}, QStringLiteral("n"));
    // With neither a line nor a marker, even a stem is not drawn, although the hit test does count
    // it.
    bare->Stem = true;
    bare->Draw(&g);
    EXPECT_TRUE(g.calls.isEmpty());
}

TEST(TraceDrawing, SelectionWidensThePenAndUsesTheSelectionColour)
{
    PixelGraph p;
    Trace *t = p.add({1, 2}, {1, 2}, QStringLiteral("r"));
    RecordingGraphics plain;
    t->Draw(&plain);
    EXPECT_EQ(plain.calls.mid(0, 2), (QStringList{"color FF0000", "pen 1"}));
    t->Selected = true;
    RecordingGraphics selected;
    t->Draw(&selected);
    EXPECT_EQ(selected.calls.mid(0, 2), (QStringList{"color 9FCFFF", "pen 3"}));
}

TEST(TraceDrawing, APointOnThePreviousPixelDrawsNothingAndStartsTheNextSegment)
{
    PlacedGraph p;
    p.place(0, 0, 201, 101);
    p.graph.SetLimits(0, 200, 0, 100);
    // The second point truncates to the pixel of the first, (100, 50), so it gets neither marker
    // nor segment. The next segment still starts at its exact position, 100.4 and 50.3, not at the
    // first point. The ovals begin 3 pixels before each point and are 7 wide, hence 97.2 and 47.
    Trace *t = p.graph.Plot({100.2, 100.4, 120}, {50, 49.7, 40}, QStringLiteral("o"), false);
    RecordingGraphics g;
    g.only = {"oval", "line"};
    t->Draw(&g);
    EXPECT_EQ(g.calls,
              (QStringList{"oval 97.2 47 7 7", "oval 117 57 7 7", "line 100.4 50.3 120 60"}));
}

TEST(TraceDrawing, SegmentsAreClippedAtTheLimitsStartingNearTheOutsidePoint)
{
    struct Case
    {
        QList<double> x, y;
        QStringList lines;
    } cases[] = {
        {{5, 15}, {5, 5}, {"line 100 50 50 50"}},
        {{-5, 5}, {5, 5}, {"line 0 50 50 50"}},
        {{-5, 5}, {20, 5}, {"line 16.666666666666668 0 50 50"}},
        {{-5, 5}, {5, 25}, {}},
        {{-5, 5}, {-1, -2}, {}},
        {{10, 11}, {5, 5}, {"line 100 50 100 50"}},
    };
    // One unit is 10 pixels. In the third case the line from (-5, 20) to (5, 5) is still at 12.5
    // when X is 0, so it enters through the top, where Y is 10 and X is 1.67, which gives column
    // 16.67. In the fourth it is at 15 when X is 0 and climbs on, so nothing is drawn. In the last
    // the inner point lies on the limit itself, which leaves a segment of no length.
    for (const Case &c : cases) {
        PlacedGraph p;
        p.place(0, 0, 101, 101);
        p.graph.SetLimits(0, 10, 0, 10);
        Trace *t = p.graph.Plot(c.x, c.y, QString(), false);
        RecordingGraphics g;
        g.only = {"line"};
        t->Draw(&g);
        EXPECT_EQ(g.calls, c.lines) << c.x.constFirst() << "," << c.y.constFirst();
    }
}

TEST(TraceDrawing, MarkersOnlyWithinTheLimitsAndDecreasingXCanBeSkipped)
{
    PixelGraph p;
    Trace *t = p.add({100, 100.5}, {10, 10}, QStringLiteral("+ n"));
    RecordingGraphics g;
    g.only = {"line"};
    t->Draw(&g);
    EXPECT_EQ(g.calls.size(), 2); // the plus at x = 100, none beyond
    Trace *back = p.add({10, 20, 5, 30}, {10, 10, 10, 10});
    // The step from 20 back to 5 is left out, and 5 then starts a new segment to 30. No point is
    // lost, only the joining line.
    back->SkipDecreasingXvalues = true;
    RecordingGraphics h;
    h.only = {"line"};
    back->Draw(&h);
    EXPECT_EQ(h.calls, (QStringList{"line 10 90 20 90", "line 5 90 30 90"}));
}

TEST(TraceDrawing, StemsAreCutToTheYLimits)
{
    struct Case
    {
        double minY, maxY, y;
        QStringList lines;
    } cases[] = {
        {-1, 3, 5, {"line 50 75 50 0"}},
        {1, 3, 5, {"line 50 100 50 0"}},
        {1, 3, 0.5, {}},
    };
    // With limits -1 to 3 a unit is 25 pixels, so the zero line is at row 75 and a value of 5 is
    // cut at row 0. With limits 1 to 3 zero lies below the plot and the stem starts at the bottom,
    // row 100. The value 0.5 ends below the lower limit, so nothing of its stem is left.
    for (const Case &c : cases) {
        PlacedGraph p;
        p.place(0, 0, 101, 101);
        p.graph.SetLimits(0, 10, c.minY, c.maxY);
        // The dot is needed because a trace with neither line nor marker draws no stems; it is
        // drawn as an oval, which the recorder's filter leaves out.
        Trace *t = p.graph.Plot({5}, {c.y}, QStringLiteral("n ."), false);
        t->Stem = true;
        RecordingGraphics g;
        g.only = {"line"};
        t->Draw(&g);
        EXPECT_EQ(g.calls, c.lines) << c.minY << ".." << c.maxY << " " << c.y;
    }
}

TEST(TraceDrawing, MarkerGeometry)
{
    struct Case
    {
        const char *style;
        bool solid;
        double pen, sf;
        QStringList calls;
    } cases[] = {
        {"x", false, 1, 1, {"line 47 47 53 53", "line 47 53 53 47"}},
        {"x", false, 2, 1, {"line 46 46 52 52", "line 46 52 52 46"}},
        {"o", false, 1, 1, {"oval 47 47 7 7"}},
        {"o", true, 1, 1, {"filloval 47 47 7 7"}},
        {".", false, 1, 2, {"filloval 49 49 6 6"}},
        {"+", false, 1, 1, {"line 50 47 50 53", "line 47 50 53 50"}},
        {"s", false, 1, 1, {"poly 47 47 47 53 53 53 53 47"}},
        {"d", true, 3, 1, {"fillpoly 50 53 53 50 50 47 47 50"}},
        {"t", false, 1, 1, {"poly 50 46 53 52 47 52"}},
        {"*",
         false,
         1,
         1,
         {"line 47 47 53 53", "line 47 53 53 47", "line 50 47 50 53", "line 47 50 53 50"}},
    };
    // Size 7 reaches 3 pixels to each side of the centre, 47 to 53. For the cross a pen of 2 moves
    // all corners by 1, to 46 and 52. The dot is an oval of 6 pixels at a scaling factor of 2.
    for (const Case &c : cases) {
        PixelGraph p;
        p.owner.sf = c.sf;
        Trace *t = p.add({}, {}, QString::fromLatin1(c.style));
        t->MarkerSolid = c.solid;
        RecordingGraphics g;
        g.setPenSize(c.pen);
        // Setting the pen is itself recorded, so the list is emptied to leave only the marker's
        // own calls.
        g.calls.clear();
        t->DrawMarker(&g, 50, 50);
        EXPECT_EQ(g.calls, c.calls) << c.style << " pen " << c.pen;
    }
}

TEST(TraceDrawing, DashCountsFollowTheLengthInPeriods)
{
    struct Case
    {
        const char *style;
        double length;
        int pieces;
    } cases[] = {
        {":", 7, 1},       {":", 7 * 2.4, 2}, {":", 7 * 2.6, 3},
        {"--", 17 * 3, 3}, {"-.", 20 * 2, 4}, {"-", 300, 1},
    };
    // The number of periods is the length divided by the period, rounded to the nearest: a dotted
    // line of 2.4 periods has 2 pieces and one of 2.6 has 3. The periods are 7 pixels for dots, 17
    // for dashes and 20 for dash-dot, which draws two pieces in each, so 40 pixels make 4. A solid
    // line is one piece whatever its length.
    for (const Case &c : cases) {
        PixelGraph p;
        Trace *t = p.add({}, {}, QString::fromLatin1(c.style));
        RecordingGraphics g;
        t->DrawLine(&g, 0, 10, c.length, 10);
        EXPECT_EQ(g.calls.size(), c.pieces) << c.style << " " << c.length;
    }
    PixelGraph p;
    Trace *dashDot = p.add({}, {}, QStringLiteral("-."));
    RecordingGraphics g;
    dashDot->DrawLine(&g, 0, 0, 40, 0);
    ASSERT_EQ(g.calls.size(), 4);
    // One dash-dot period is a dash of 8, a gap of 5, a dot of 2 and a gap of 5, together 20.
    EXPECT_EQ(g.calls.mid(0, 2), (QStringList{"line 0 0 8 0", "line 13 0 15 0"}));
}

TEST(TraceDrawing, ADenseSolidLineJoinsOnlyTheExtremesOfEachColumn)
{
    PixelGraph p;
    QList<double> xs;
    QList<double> ys;
    // A hundred points fall on each column, with 10 at the even ones and 20 to 69 at the odd ones.
    // Joined one by one they would take 9999 segments. In column 0 the value 69 comes first at i =
    // 49, which is why X is 0.49 below.
    for (int i = 0; i < 10000; ++i) {
        xs.append(i / 100.0);
        ys.append(i % 2 ? 20 + i % 50 : 10);
    }
    Trace *t = p.add(xs, ys);
    RecordingGraphics g;
    g.only = {"line"};
    t->Draw(&g);
    // Four points per column at most: three segments in it and one to the next column.
    EXPECT_LE(g.calls.size(), 4 * 100);
    EXPECT_GE(g.calls.size(), 100);
    // Column 0 still reaches from its lowest value (10, row 90) to its highest (69, row 31).
    EXPECT_TRUE(g.calls.contains(QStringLiteral("line 0 90 0.49 31")) ||
                g.calls.contains(QStringLiteral("line 0.49 31 0 90")))
        << g.calls.mid(0, 4).join(u'|').toStdString();
}

namespace {

// The hit test as the rules state it, step by step, for comparison with the real one.
bool referenceContains(const Trace &t, const Graph &g, double mx, double my, qsizetype &index)
{
    // The index must stay untouched here, since the caller compares it as well as the result.
    if (t.x.isEmpty())
        return false;
    struct Entry
    {
        int column, row;
        qsizetype index;
    };
    QList<Entry> entries;
    for (qsizetype i = 0; i < t.x.size(); ++i) {
        const double px = g.Value2PixelX(t.x.at(i));
        const double py = g.Value2PixelY(t.y.at(i));
        // Points without a usable pixel, such as NaN values, are dropped before the segments are
        // formed, so the points on either side of one are joined directly.
        if (!std::isfinite(px) || !std::isfinite(py) || std::abs(px) > 1e9 || std::abs(py) > 1e9)
            continue;
        const Entry e{int(px), int(py), i};
        // Only the entry kept last is compared, so a trace that comes back to a pixel later gets a
        // new entry there.
        if (!entries.isEmpty() && entries.constLast().column == e.column &&
            entries.constLast().row == e.row)
            continue;
        entries.append(e);
    }
    index = -1;
    const double th = t.ContainsThreshold * t.ScalingFactor();
    const double reach = t.MarkerStyle == 8 ? th : std::max(th, double(t.MarkerSize / 2));
    // All markers are tried before any line, so a pointer near both reports the point and not -1.
    for (const Entry &e : entries) {
        if (std::abs(e.column - mx) <= reach && std::abs(e.row - my) <= reach) {
            index = e.index;
            return true;
        }
    }
    auto segment = [&](double x1, double y1, double x2, double y2) {
        const double l = std::hypot(x2 - x1, y2 - y1);
        const double d = std::abs((x2 - x1) * (y1 - my) - (x1 - mx) * (y2 - y1)) / l;
        // When both ends are the same pixel, as for a stem on the zero line, d is 0 / 0, which is
        // NaN. Written as !(d >= th) the test lets that through, where d < th would not, and the
        // two length checks then decide: within th of the pixel is a hit.
        return !(d >= th) && std::hypot(mx - x1, my - y1) <= th + l &&
               std::hypot(mx - x2, my - y2) <= th + l;
    };
    if (t.LineStyle != 4 && t.x.size() >= 2) {
        for (qsizetype j = 0; j + 1 < entries.size(); ++j) {
            if (segment(entries[j].column, entries[j].row, entries[j + 1].column,
                        entries[j + 1].row))
                return true;
        }
    }
    const double r0 = g.Value2PixelY(0);
    // Where the scale has no finite row for 0, there is no zero line and no stem to hit.
    if (t.Stem && std::isfinite(r0)) {
        for (const Entry &e : entries) {
            if (segment(e.column, int(r0), e.column, e.row))
                return true;
        }
    }
    return false;
}

} // namespace

TEST(TraceHitTest, AgreesWithTheRulesOnRandomTracesAndPointers)
{
    // A fixed seed makes each run use the same traces and pointers, so a failing round can be
    // repeated. The unsigned arithmetic wraps by definition, and 16 of its bits give a value from
    // 0 up to, but not including, span.
    unsigned seed = 7;
    auto next = [&seed](double span) {
        seed = seed * 1103515245u + 12345u;
        return ((seed >> 8) & 0xFFFF) / 65536.0 * span;
    };
    for (int round = 0; round < 40; ++round) {
        PlacedGraph p;
        p.place(0, 0, 300, 200, 30, 20, 20, 30);
        const int scale = round % 4 == 3 ? 1 : 0;
        p.graph.setXScaleType(scale);
        p.graph.setYScaleType(scale);
        // The values run from -5 to 125 and so pass both limits. Rounds with scale type 1 start
        // their limits at 1 and still get the negative values.
        p.graph.SetLimits(scale ? 1 : -5, 120, scale ? 1 : -5, 120);
        QList<double> xs;
        QList<double> ys;
        for (int i = 0; i < 200; ++i) {
            xs.append(round % 2 ? next(130) - 5 : i * 0.6);
            // NaN lands at points 5, 42, 79 and so on, within the trace and never at its ends, so
            // segments have to bridge it.
            ys.append(i % 37 == 5 ? std::nan("") : next(130) - 5);
        }
        Trace *t = p.graph.Plot(xs, ys, QStringList{"", "o", "n s", "x :"}.at(round % 4), false);
        // Stems repeat every 5 rounds, marker sizes every 9 and styles every 4, so the 40 rounds
        // meet many combinations of them.
        t->Stem = round % 5 == 0;
        t->MarkerSize = 3 + round % 9;
        for (int k = 0; k < 60; ++k) {
            const double mx = next(300);
            const double my = next(200);
            qsizetype got = 7;
            qsizetype want = 7;
            ASSERT_EQ(t->Contains(mx, my, got), referenceContains(*t, p.graph, mx, my, want))
                << round << " " << mx << "," << my;
            ASSERT_EQ(got, want) << round << " " << mx << "," << my;
        }
    }
}
