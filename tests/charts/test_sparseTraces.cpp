// Traces whose Y values are kept as runs (0 at the points no line reached): the values, limits,
// drawing and hit tests are those of the same trace with every 0 stored.
#include "ChartFixture.h"

#include "charts/PainterGraphics.h"
#include "charts/SparseValues.h"
#include "charts/Trace.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

// Append takes points in rising order only, so the runs here are 0 to 2, 5 to 6 and the single
// point 9. The length is separate from the runs: resize(12) makes points 10 and 11 exist and read
// as 0 although nothing was appended there.
TEST(SparseValues, StoredRunsAndZerosBetween)
{
    SparseValues s;
    for (const auto &[point, value] :
         {std::pair{0, 1.0}, {1, 2.0}, {2, 3.0}, {5, 4.0}, {6, 5.0}, {9, 6.0}, {9, 7.0}, {4, 8.0}})
        s.append(point, value); // the last two come too late and are ignored
    s.resize(12);
    const QList<double> expected{1, 2, 3, 0, 0, 4, 5, 0, 0, 6, 0, 0};
    EXPECT_EQ(s.toList(), expected);
    // Six of the eight appends are accepted, and values() holds just those; the zeros are counted
    // by the length, not stored.
    EXPECT_EQ(s.values().size(), 6);
    EXPECT_FALSE(s.isDense());
    // Read backwards and out of order as well as forwards.
    for (qsizetype k = 11; k >= 0; --k)
        EXPECT_EQ(s.at(k), expected.at(k)) << k;
    // These reads jump between gaps, runs and the tail, so a lookup that leaned on where the
    // previous read ended would give a wrong value here.
    for (qsizetype k : {7, 0, 11, 5, 3, 9, 1})
        EXPECT_EQ(s[k], expected.at(k)) << k;
    QList<double> iterated;
    for (double v : s)
        iterated.append(v);
    EXPECT_EQ(iterated, expected);
    // The loop variable forces the conversion from SparseValues to QList<double>, which has to
    // write out the zeros as toList() does.
    for (const QList<double> asList : QList<SparseValues>{s})
        EXPECT_EQ(asList, expected);
    const struct
    {
        qsizetype point;
        qsizetype until;
    } missing[] = {{0, -1}, {2, -1}, {3, 4}, {4, 4}, {7, 8}, {9, -1}, {10, 11}, {11, 11}, {12, -1}};
    // For a point in a gap the result is the last point of that gap, so 3 and 4 both give 4, and
    // 10 gives 11, the last point of the twelve. A stored point gives -1, and so does 12, which
    // lies past the end.
    for (const auto &m : missing)
        EXPECT_EQ(s.missingUntil(m.point), m.until) << m.point;
    // The cut falls inside the run 5 to 6, which must keep its first value. The next cut, to 2,
    // falls inside the first run and leaves no gap, so the values count as dense again.
    s.resize(6);
    EXPECT_EQ(s.toList(), QList<double>({1, 2, 3, 0, 0, 4}));
    s.resize(2);
    EXPECT_EQ(s.toList(), QList<double>({1, 2}));
    EXPECT_TRUE(s.isDense());
    EXPECT_TRUE(SparseValues::dense({1, 2}).isDense());
    EXPECT_EQ(SparseValues().at(3), 0.0);
}

namespace {

// The ascending flag decides which X values xValues makes and is also passed to setSparseY, so the
// two must agree for each shape.
struct Shape
{
    const char *name;
    int points;
    const char *style;
    bool ascending;
};

// Trace t has values at a few points (a run at the start, one in the middle, one near the end)
// and 0 elsewhere, as lines of different field counts leave it.
SparseValues sparseColumn(int t, int points)
{
    SparseValues s;
    for (int k = 0; k < points; ++k) {
        // With t = 1 and 120 points the stored ones are 0 to 3, 61 and 114. The runs shift with t,
        // so the four traces do not share the same gaps.
        const bool stored = k < 3 + t || k == points / 2 + t || k == points - 7 + t % 5;
        // The value is at least 2 + t, never 0, so a stored point cannot be mistaken for a missing
        // one.
        if (stored)
            s.append(k, 5 + t + 3 * std::sin(k * 0.37 + t));
    }
    // The last append lies a few points before the end; without this the column would be shorter
    // than the X values.
    s.resize(points);
    return s;
}

QList<double> xValues(int points, bool ascending)
{
    QList<double> x;
    // Without ascending, even points count down and odd ones count up: 400 points give 400, 1,
    // 398, 3 and so on, so X jumps back and forth at each step.
    for (int k = 0; k < points; ++k)
        x.append(ascending ? k * 0.5 : (k % 2 ? k : points - k));
    return x;
}

// The same traces drawn once with their runs and once with every 0 stored.
QImage draw(const Shape &shape, bool sparse, Graph **graphOut = nullptr, Figure *keep = nullptr)
{
    Figure local;
    // A graph handed out through graphOut belongs to the figure. A caller that wants it therefore
    // passes keep as well, because the local figure is gone once this returns.
    Figure &figure = keep ? *keep : local;
    figure.Initialize();
    figure.resize(500, 300);
    Graph *g = figure.graph(0);
    const QList<double> x = xValues(shape.points, shape.ascending);
    for (int t = 0; t < 4; ++t) {
        const SparseValues column = sparseColumn(t, shape.points);
        // Both variants are plotted from the full list, so a difference between them can come only
        // from the setSparseY call.
        Trace *trace = g->Plot(x, column.toList(), QString::fromLatin1(shape.style), false);
        if (sparse)
            trace->setSparseY(column, shape.ascending);
        trace->Stem = QByteArray(shape.style).contains('s');
    }
    g->AutoFit();
    QImage image(500, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    PainterGraphics pg(&painter, 500, 300);
    figure.Draw(pg, false, false);
    if (graphOut)
        *graphOut = g;
    return image;
}

const Shape kShapes[] = {
    {"few points, solid line", 120, "", true},
    {"many points, solid line (dense drawing)", 6000, "", true},
    {"many points, dashed line with circles", 3000, "-- o", true},
    {"points only", 2000, "n .", true},
    {"stems and squares", 500, "n s", true},
    {"X not ascending", 400, "- x", false},
};

} // namespace

TEST(SparseTraces, DrawExactlyAsWithEveryZeroStored)
{
    for (const Shape &shape : kShapes) {
        const QImage sparse = draw(shape, true);
        const QImage dense = draw(shape, false);
        // Differing pixels are counted first and checked once per shape, so a failure reports how
        // far the images differ instead of one message per pixel.
        qsizetype differing = 0;
        for (int row = 0; row < sparse.height(); ++row) {
            for (int col = 0; col < sparse.width(); ++col)
                differing += sparse.pixel(col, row) != dense.pixel(col, row);
        }
        EXPECT_EQ(differing, 0) << shape.name;
    }
}

TEST(SparseTraces, LimitsAndHitTestsAsWithEveryZeroStored)
{
    for (const Shape &shape : kShapes) {
        Figure sparseFigure;
        Figure denseFigure;
        Graph *sparse = nullptr;
        Graph *dense = nullptr;
        draw(shape, true, &sparse, &sparseFigure);
        draw(shape, false, &dense, &denseFigure);
        EXPECT_EQ(sparse->MinY(), dense->MinY()) << shape.name;
        EXPECT_EQ(sparse->MaxY(), dense->MaxY()) << shape.name;
        EXPECT_EQ(sparse->MinX(), dense->MinX()) << shape.name;
        EXPECT_EQ(sparse->MaxX(), dense->MaxX()) << shape.name;
        for (int t = 0; t < 4; ++t) {
            const Trace *s = sparse->trace(t);
            const Trace *d = dense->trace(t);
            ASSERT_EQ(s->pointCount(), d->pointCount());
            for (qsizetype k = 0; k < d->pointCount(); ++k)
                ASSERT_EQ(s->yAt(k), d->yAt(k)) << shape.name << " " << t << " " << k;
            // Across the plot, on the zero line and off it.
            for (int mx = 1; mx < 500; mx += 11) {
                for (int my = 0; my < 300; my += 7) {
                    // Both start at -2, a value that is neither a point nor the -1 for no point,
                    // so the comparison also notices when only one of the two calls writes its
                    // index.
                    qsizetype si = -2;
                    qsizetype di = -2;
                    const bool sh = s->Contains(mx, my, si);
                    const bool dh = d->Contains(mx, my, di);
                    ASSERT_EQ(sh, dh) << shape.name << " " << t << " at " << mx << "," << my;
                    ASSERT_EQ(si, di) << shape.name << " " << t << " at " << mx << "," << my;
                }
            }
        }
    }
}
