// Chart engine speed: one graph of three traces with 100,000 points each drawn into a 1200 x 800
// image (target under 30 ms), and the mouse hit test over that graph (target under 1 ms). The
// reference is the platform itself: the same points as three QPainter polylines into the same
// image.
#include "charts/Figure.h"
#include "charts/Graph.h"
#include "charts/PainterGraphics.h"
#include "charts/Trace.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int kPoints = 100'000;
constexpr int kWidth = 1200;
constexpr int kHeight = 800;

// Three noisy waves, as a serial sensor would send them.
QList<double> wave(int trace)
{
    QList<double> y;
    y.reserve(kPoints);
    unsigned seed = 12345u + trace;
    for (int i = 0; i < kPoints; ++i) {
        seed = seed * 1103515245u + 12345u;
        const double noise = ((seed >> 16) & 0x7FFF) / 32768.0 - 0.5;
        y.append(10 * trace + 5 * std::sin(i / (800.0 + 300 * trace)) + noise);
    }
    return y;
}

// The chart view's own settings: a legend, labels and the default styles of three traces.
void buildChart(Figure &figure)
{
    figure.Initialize();
    figure.resize(kWidth, kHeight);
    Graph *g = figure.graph(0);
    g->Title = QStringLiteral("Three traces");
    g->XLabel = QStringLiteral("Point");
    g->YLabel = QStringLiteral("Value");
    QList<double> x;
    x.reserve(kPoints);
    for (int i = 0; i < kPoints; ++i)
        x.append(i);
    for (int t = 0; t < 3; ++t)
        g->Plot(x, wave(t), QString(), false)->DisplayName = QStringLiteral("Trace %1").arg(t + 1);
    g->AutoFit();
    g->setShowLegend(true);
}

void BM_DrawThreeTraces(benchmark::State &state)
{
    Figure figure;
    buildChart(figure);
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        PainterGraphics g(&painter, kWidth, kHeight);
        figure.Draw(g, false, false);
    }
}
BENCHMARK(BM_DrawThreeTraces)->Unit(benchmark::kMillisecond)->Iterations(30);

// Reference: the same 300,000 points as three antialiased polylines, nothing else.
void BM_ReferencePolylines(benchmark::State &state)
{
    Figure figure;
    buildChart(figure);
    Graph *g = figure.graph(0);
    QImage probe(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&probe);
        PainterGraphics layout(&painter, kWidth, kHeight);
        figure.Draw(layout, false, false); // lays out the margins the conversions use
    }
    QList<QPolygonF> lines;
    for (const auto &trace : g->Traces()) {
        QPolygonF line;
        for (qsizetype i = 0; i < trace->x.size(); ++i)
            line.append(QPointF(g->Value2PixelX(trace->x.at(i)), g->Value2PixelY(trace->y.at(i))));
        lines.append(line);
    }
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        for (const QPolygonF &line : std::as_const(lines))
            painter.drawPolyline(line);
    }
}
BENCHMARK(BM_ReferencePolylines)->Unit(benchmark::kMillisecond)->Iterations(30);

// A mouse movement over the box: every trace of the graph tested at the pointer.
void BM_HitTestThreeTraces(benchmark::State &state)
{
    Figure figure;
    buildChart(figure);
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&image);
        PainterGraphics g(&painter, kWidth, kHeight);
        figure.Draw(g, false, false);
    }
    Graph *g = figure.graph(0);
    int hits = 0;
    int x = 100;
    for (auto _ : state) {
        x = x >= 1100 ? 100 : x + 37;
        for (const auto &trace : g->Traces()) {
            qsizetype index = -1;
            hits += trace->Contains(x, 400, index);
        }
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_HitTestThreeTraces)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
