// Real drawing on images: a reference chart at two scales, and hostile data that must neither
// crash nor hang.
#include "ChartFixture.h"
#include "RecordingGraphics.h"

#include "charts/Figure.h"
#include "charts/Legend.h"
#include "charts/PainterGraphics.h"
#include "charts/Trace.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Title, axis labels, three traces in three styles, a legend and a logarithmic Y axis.
void buildReferenceChart(Figure &figure)
{
    figure.Initialize();
    Graph *g = figure.graph(0);
    g->Title = QStringLiteral("Reference chart");
    g->XLabel = QStringLiteral("Sample");
    g->YLabel = QStringLiteral("Level");
    QList<double> x;
    QList<double> a;
    QList<double> b;
    QList<double> c;
    // All three series stay above zero, about 1.6 to 158, 5 to 35 and 3 to 9, so each point has a
    // place on the logarithmic axis. The first is a power of ten and shows as a straight line
    // there.
    for (int i = 0; i <= 40; ++i) {
        x.append(i);
        a.append(std::pow(10.0, 0.05 * i + 0.2));
        b.append(20 + 15 * std::sin(i / 4.0));
        c.append(3 + (i % 7));
    }
    g->Plot(x, a, QString(), false)->DisplayName = QStringLiteral("Rising");
    Trace *dashed = g->Plot(x, b, QStringLiteral("-- o"), false);
    dashed->DisplayName = QStringLiteral("Wave");
    Trace *stems = g->StemPlot(x, c);
    stems->DisplayName = QStringLiteral("Steps");
    g->setYScaleType(1);
    // Fits again after the scale type is set: StemPlot had pulled the lower limit to zero, which
    // has no logarithm.
    g->AutoFit();
    g->setShowLegend(true);
    g->legend()->setLocation(1);
}

QImage render(Figure &figure, double sf)
{
    figure.resize(600, 400);
    // Four bytes per pixel in QRgb order, which is what pixelsNear relies on when it reads whole
    // rows.
    QImage image(int(600 * sf), int(400 * sf), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. The opaque fill also makes the premultiplied values
    // equal to the plain colours.
    image.fill(Qt::white);
    QPainter painter(&image);
    // The figure is drawn as 600 x 400 units, and this stretches it over the larger image; without
    // it the drawing at factor two would fill only the top left quarter.
    painter.scale(sf, sf);
    PainterGraphics g(&painter, 600, 400);
    figure.setScalingFactor(sf);
    figure.Draw(g, false, false);
    // Painting must be finished before the image leaves the function.
    painter.end();
    return image;
}

// Pixels of about that colour: antialiased lines are seldom drawn in their pure colour.
int pixelsNear(const QImage &image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            // The sum binds tighter than the comparison, so each pixel adds 1 or 0. For pure blue,
            // (50, 50, 255) differs by 100 and counts, while (60, 60, 255) differs by exactly 120
            // and does not.
            n += std::abs(qRed(p) - qRed(colour)) + std::abs(qGreen(p) - qGreen(colour)) +
                     std::abs(qBlue(p) - qBlue(colour)) <
                 120;
        }
    }
    return n;
}

} // namespace

TEST(ChartRender, TheReferenceChartShowsItsTracesAtBothScales)
{
    for (double sf : {1.0, 2.0}) {
        Figure figure;
        buildReferenceChart(figure);
        const QImage image = render(figure, sf);
        // The picture is kept in the working directory under a name for each factor, so a failing
        // check can be looked at.
        const QString file =
            QDir::current().filePath(QStringLiteral("chart-reference-sf%1.png").arg(int(sf)));
        ASSERT_TRUE(image.save(file)) << file.toStdString();
        // Blue, green and red ink, in amounts that grow with the scale.
        for (QRgb colour : {QRgb(0x0000FF), QRgb(0x00CC00), QRgb(0xFF0000)})
            EXPECT_GT(pixelsNear(image, colour), 200 * sf) << sf << " " << colour;
        // The plot box is white, the background grey.
        EXPECT_EQ(image.pixel(int(3 * sf), int(200 * sf)) & 0xFFFFFF, 0xC0C0C0u);
        // Both points lie in the margins, 3 units from the left edge and 10 from the bottom, and
        // are scaled so that they hit the same spot in either image.
        EXPECT_EQ(image.pixel(int(300 * sf), int(390 * sf)) & 0xFFFFFF, 0xC0C0C0u);
    }
}

// Running through to the end is most of the test. The one value checked is that MinY and MaxY are
// finite, and that holds for each set, even for the empty one and for the one with nothing but
// NaN.
TEST(ChartRender, HostileDataNeitherCrashesNorHangs)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Besides NaN and infinity the sets bring a range of 2e308, which overflows a double, equal
    // values with a range of zero, nothing positive for the logarithmic axis, and numbers so small
    // that dividing by them overflows.
    const QList<QList<double>> datasets{
        {nan, nan},
        {inf, -inf, 1},
        {1e308, -1e308, 0},
        {5, 5, 5},
        {0, -1, -1e-300},
        {},
        {7},
        {nan, 1, 2, nan, 3},
        {1e-320, 5e-324},
        {-inf, 1e308, nan},
    };
    for (int scale : {0, 1}) {
        for (const QList<double> &values : datasets) {
            Figure figure;
            figure.Initialize();
            Graph *g = figure.graph(0);
            // The scale types are set before plotting, so the traces are fitted on the kind of
            // axis under test.
            g->setXScaleType(scale);
            g->setYScaleType(scale);
            // The values serve as both X and Y, so each axis meets them. The two lists have equal
            // length, so Plot returns a trace and the pointer can be used at once, even for the
            // empty set.
            g->Plot(values, values, QStringLiteral("o --"), true)->Stem = true;
            g->Plot(values, true)->MarkerStyle = Trace::Star;
            g->StemPlot(values);
            g->setShowLegend(true);
            // value() gives 0 where the list is too short, which covers the empty set and the
            // single point. With other sets the label itself sits at NaN or infinity.
            g->AddTextLabel(QStringLiteral("t"), values.value(0), values.value(1));
            RecordingGraphics recorded(300, 200);
            figure.Draw(recorded, false, false);
            QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&image);
            PainterGraphics painted(&painter, 300, 200);
            // The recorder exercises the chart's own arithmetic; this second pass also sends the
            // resulting coordinates through QPainter.
            figure.Draw(painted, false, false);
            painter.end();
            for (const QPoint &at : {QPoint(150, 100), QPoint(0, 0), QPoint(299, 199)}) {
                figure.Event_MouseMove(at.x(), at.y());
                // Contains needs somewhere to put the index of a hit. Neither it nor the result is
                // looked at, since the call only has to return.
                qsizetype index = 0;
                for (const auto &trace : g->Traces())
                    trace->Contains(at.x(), at.y(), index);
            }
            // Fitted limits stay usable numbers whenever the data hold any.
            EXPECT_TRUE(std::isfinite(g->MinY()) && std::isfinite(g->MaxY()))
                << scale << " " << values.size() << " " << g->MinY() << " " << g->MaxY();
        }
    }
}
