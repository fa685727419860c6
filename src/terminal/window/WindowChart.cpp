// The chart view: the chart settings of the window, and the update that turns the whole received
// text into the traces of the chart's one graph, with its layout, colours, limits and ticks.
#include "terminal/window/WindowChart.h"

#include "terminal/window/winTerm.h"

#include "charts/ChartColors.h"
#include "charts/ChartDataExtractor.h"
#include "charts/ChartNumbers.h"
#include "charts/ChartSettings.h"
#include "charts/ChartXTicks.h"
#include "charts/Figure.h"
#include "charts/Graph.h"
#include "charts/Legend.h"
#include "charts/TextLabel.h"
#include "charts/Trace.h"
#include "charts/TraceProperySet.h"
#include "controls/ToolButtonCanvas.h"
#include "core/TerminalCore.h"
#include "receive/CircularStringBuffer.h"
#include "stores/AppState.h"

#include <QApplication>
#include <QColor>
#include <QGridLayout>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace {

int clampedInt(qint64 v)
{
    return int(std::clamp<qint64>(v, INT_MIN, INT_MAX));
}

Graph *firstGraph(const winTerm &w)
{
    Figure *figure = w.chart().chartFigure();
    return figure && figure->GraphCount() > 0 ? figure->graph(0) : nullptr;
}

// Takes a trace's look from its settings; the label tells a scaling factor other than 1.
void applySet(Trace *trace, const TraceProperySet &set)
{
    trace->DisplayName = set.DisplayName;
    if (set.Exponent != 0)
        trace->DisplayName += QStringLiteral(" (x") +
                              ChartNumbers::format(std::pow(10.0, double(set.Exponent))) + u')';
    trace->LineColor = set.LineColor;
    trace->LineWidth = clampedInt(set.LineWidth);
    trace->LineStyle = clampedInt(set.LineStyle);
    trace->MarkerStyle = clampedInt(set.MarkerStyle);
    trace->Visible = set.Visible;
    trace->MarkerSize = clampedInt(set.LineWidth + 6);
}

TraceProperySet setOf(const Trace *trace)
{
    TraceProperySet set(-1);
    set.DisplayName = trace->DisplayName;
    set.LineColor = trace->LineColor;
    set.LineWidth = trace->LineWidth;
    set.LineStyle = trace->LineStyle;
    set.MarkerStyle = trace->MarkerStyle;
    set.Visible = true;
    set.Exponent = 0;
    return set;
}

// The grid cell layout of the chart: each zoomed axis gives its scroll bar room.
void layOutChart(winTerm &w)
{
    const bool zoomedX = w.chart().chartZoom().zoomedX();
    const bool zoomedY = w.chart().chartZoom().zoomedY();
    w.figScrollX()->setVisible(zoomedX);
    w.figScrollY()->setVisible(zoomedY);
    for (auto *grid : w.centralWidget()->findChildren<QGridLayout *>()) {
        if (grid->indexOf(w.figData()) < 0)
            continue;
        int row = 0;
        int column = 0;
        int rows = 0;
        int columns = 0;
        grid->getItemPosition(grid->indexOf(w.figData()), &row, &column, &rows, &columns);
        const int wantRows = zoomedX ? 1 : 2;
        const int wantColumns = zoomedY ? 1 : 2;
        if (rows != wantRows || columns != wantColumns) {
            grid->removeWidget(w.figData());
            grid->addWidget(w.figData(), 0, 0, wantRows, wantColumns);
            w.figScrollX()->raise();
            w.figScrollY()->raise();
        }
        return;
    }
}

void colourChart(winTerm &w, Graph *graph)
{
    const ChartColors::Palette c = ChartColors::palette(ToolButtonCanvas::darkAppearance());
    w.chart().chartFigure()->setBackGroundColor(c.figureBackground);
    w.chart().chartFigure()->setFrameColor(c.figureFrame);
    graph->BoxColor = c.box;
    graph->BoxFrameColor = c.boxFrame;
    graph->GridColor = c.grid;
    graph->MinorGridColor = c.minorGrid;
    graph->TextColor = c.text;
    graph->legend()->BoxColor = c.legendBox;
    graph->legend()->BoxFrameColor = c.legendFrame;
    graph->legend()->TextColor = c.legendText;
    for (const auto &label : std::as_const(graph->TextLabels()))
        label->TextColor = c.labels;
    graph->SelectColor = QApplication::palette().color(QPalette::Highlight);
}

void plotTraces(winTerm &w, Graph *graph, const ChartData &data)
{
    ChartSettings &chart = w.core().settings().chart;
    const bool timeOfDay = chart.ChartXAxisDataSource == 2 && chart.ChartTimeReference == 1;
    const bool ascending =
        std::is_sorted(data.x.cbegin(), data.x.cend()) &&
        std::all_of(data.x.cbegin(), data.x.cend(), [](double v) { return std::isfinite(v); });
    for (int t = 0; t < data.traceCount(); ++t) {
        Trace *trace = graph->Plot({0.0}, {0.0}, QString(), false);
        // Every trace shares the one list of X values; a trace that some lines did not reach
        // keeps only its own values.
        trace->x = data.x;
        const SparseValues &column = data.columns.at(t);
        if (column.isDense())
            trace->y = column.values();
        else
            trace->setSparseY(column, ascending);
        trace->SkipDecreasingXvalues = timeOfDay;
        if (chart.TraceProperties.size() <= t) {
            trace->DisplayName = QStringLiteral("Trace ") + QString::number(t + 1);
            chart.TraceProperties.append(setOf(trace));
        } else {
            applySet(trace, chart.TraceProperties.at(t));
        }
        if (chart.ChartXAxisDataSource == 1 && t == chart.ChartXDataColumn - 1)
            trace->Visible = false; // the X column itself
        trace->ContainsThreshold = 5;
        if (trace->x.size() == 1 && trace->MarkerStyle == Trace::NoMarker)
            trace->MarkerStyle = Trace::Point;
    }
}

// The range the X ticks are laid over: the points' own, or 0 to at least 10 by point number.
std::pair<double, double> xRange(const winTerm &w, const Trace *first)
{
    if (w.core().settings().chart.ChartXAxisDataSource == 0)
        return {0.0, std::max(10.0, double(first->x.size() - 1))};
    double lo = HUGE_VAL;
    double hi = -HUGE_VAL;
    for (double v : first->x) {
        if (std::isfinite(v)) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    return {lo, hi};
}

void setXLimits(winTerm &w, Graph *graph)
{
    const ChartSettings &chart = w.core().settings().chart;
    if (!chart.ChartXAutoLimits) {
        graph->setMaxX(chart.ChartXLimitMax);
        graph->setMinX(chart.ChartXLimitMin);
        graph->AutoTickX();
        return;
    }
    const bool zoomed = w.chart().chartZoom().zoomedX();
    const ChartZoom::Limits &z = w.chart().chartZoom().ZoomLimits();
    if (zoomed) {
        graph->setMaxX(z[1]);
        graph->setMinX(graph->MaxX() - (z[1] - z[0]));
    }
    const Trace *first = nullptr;
    for (const auto &trace : std::as_const(graph->Traces())) {
        if (trace->Visible) {
            first = trace.get();
            break;
        }
    }
    if (!first || first->x.size() < 2)
        return;
    const auto [minX, maxX] = zoomed ? std::pair(graph->MinX(), graph->MaxX()) : xRange(w, first);
    const ChartXTicks ticks = ChartXTicks::over(minX, maxX);
    if (!zoomed && !ticks.ticks.isEmpty()) {
        graph->setMinX(ticks.lo);
        graph->setMaxX(ticks.hi);
    } else if (zoomed) {
        graph->setMaxX(z[1]);
        graph->setMinX(z[0]);
    }
    graph->setXTick(ticks.ticks);
}

void setYLimits(winTerm &w, Graph *graph)
{
    const ChartSettings &chart = w.core().settings().chart;
    if (!chart.ChartYAutoLimits) {
        graph->setMinY(chart.ChartYLimitMin);
        graph->setMaxY(chart.ChartYLimitMax);
    } else if (w.chart().chartZoom().zoomedY()) {
        graph->setMinY(w.chart().chartZoom().ZoomLimits()[2]);
        graph->setMaxY(w.chart().chartZoom().ZoomLimits()[3]);
    }
    if (graph->TraceCount() > 0)
        graph->AutoTickY();
}

// Trace colours from the settings, lifted towards white on a dark background. The settings stay
// as they are, so repeated updates never lift a colour twice.
void traceColours(const winTerm &w, Graph *graph)
{
    const ChartSettings &chart = w.core().settings().chart;
    const bool dark = ToolButtonCanvas::darkAppearance();
    const auto &traces = graph->Traces();
    for (qsizetype t = 0; t < traces.size(); ++t) {
        // Without its settings (just restored to defaults) a trace has its default colour.
        const QList<QColor> &cycle = Graph::colourCycle();
        const QColor colour = t < chart.TraceProperties.size()
                                  ? chart.TraceProperties.at(t).LineColor
                                  : cycle.at(t % cycle.size());
        traces.at(t)->LineColor = dark ? ChartColors::brightened(colour) : colour;
    }
}

// Limits, ticks, colours and the redraw that end every update.
void finishChart(winTerm &w, Graph *graph, bool rebuilt)
{
    if (rebuilt) {
        graph->AutoFit();
        const ChartZoom::Limits extent{graph->MinX(), graph->MaxX(), graph->MinY(), graph->MaxY()};
        // Following the newest data: the window moves to the end of the new extent.
        if (w.chart().chartZoom().zoomedX() && w.figScrollX()->value() == w.figScrollX()->maximum())
            w.chart().chartZoom().followNewestX(extent);
        else
            w.chart().chartZoom().setGraphLimits(extent);
    }
    setXLimits(w, graph);
    setYLimits(w, graph);
    traceColours(w, graph);
    w.chart().chartFigure()->Redraw();
    w.chart().chartZoom().setZoomLimits(
        {graph->MinX(), graph->MaxX(), graph->MinY(), graph->MaxY()});
}

// Unzoomed axes show their whole range: their bars go back to the newest data and the middle.
void resetZoom(winTerm &w)
{
    const ChartSettings &chart = w.core().settings().chart;
    if (!chart.ChartXAutoLimits)
        w.chart().chartZoom().setGraphZoomLevelX(1);
    if (!chart.ChartYAutoLimits)
        w.chart().chartZoom().setGraphZoomLevelY(1);
    // The chart's own placing of the bars is no pan: their handlers stay out of it.
    const QSignalBlocker blockX(w.figScrollX());
    const QSignalBlocker blockY(w.figScrollY());
    if (!w.chart().chartZoom().zoomedX())
        w.figScrollX()->setValue(w.figScrollX()->maximum());
    if (!w.chart().chartZoom().zoomedY()) {
        QScrollBar *bar = w.figScrollY();
        bar->setValue(int(bar->minimum() + (bar->maximum() - bar->minimum()) / 2.0));
    }
}

} // namespace

WindowChart::WindowChart(winTerm &window)
    : w(window)
{}

Figure *WindowChart::chartFigure() const
{
    return qobject_cast<Figure *>(w.figData());
}

ChartSettings WindowChart::chartSettings() const
{
    return w.core().settings().chart;
}

void WindowChart::DisplayChart(const QByteArray &text, bool paused)
{
    const ChartSettings &chart = w.core().settings().chart;
    Figure *figure = chartFigure();
    Graph *graph = firstGraph(w);
    const bool keep = paused && graph && graph->TraceCount() > 0;
    if (!keep) {
        figure->Initialize(0);
        graph = figure->graph(0);
        graph->SetLimits(chart.ChartXLimitMin, chart.ChartXLimitMax, chart.ChartYLimitMin,
                         chart.ChartYLimitMax);
        graph->Title = chart.ChartTitle;
        graph->XLabel = chart.ChartXAxisLabel;
        graph->YLabel = chart.ChartYAxisLabel;
    }
    resetZoom(w);
    layOutChart(w);
    graph->legend()->setLocation(1);
    graph->setShowLegend(chart.ChartShowLegend);
    colourChart(w, graph);
    if (keep) {
        finishChart(w, graph, false);
        return;
    }
    if (text.isEmpty()) {
        figure->Redraw();
        return;
    }
    // Elapsed times count from the first connection, or from the opening of a window that never
    // connected.
    const QDateTime reference = w.core().link().TerminalRunTime.isValid()
                                    ? w.core().link().TerminalRunTime
                                    : w.core().link().ChartOpenTime;
    const ChartDataExtractor extractor(chartSettings(), w.core().settings().receive.RXBufferSize,
                                       reference, AppState::now());
    const std::optional<ChartData> data = extractor.extract(text);
    if (!data)
        return;
    plotTraces(w, graph, *data);
    finishChart(w, graph, true);
}

int WindowChart::chartTraceCount() const
{
    const Graph *graph = firstGraph(w);
    return graph ? int(graph->TraceCount()) : 0;
}

int WindowChart::chartFirstTracePoints() const
{
    const Graph *graph = firstGraph(w);
    return graph && graph->TraceCount() > 0 ? int(graph->trace(0)->x.size()) : 0;
}
