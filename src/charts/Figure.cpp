/*
 * A widget that owns a grid of graphs and paints them on the screen or on another surface.
 * Initialize builds the grid, and paintEvent and DrawToGraphics both go through Draw, which
 * settles the size and leaves the painting to drawOn. The graphs are placed anew for each drawing,
 * so their locations are those of the last surface drawn. mScalingFactor carries the device's
 * pixel ratio from paintEvent through one Draw, which sets it back to 1.
 */
#include "Figure.h"

#include "charts/Graph.h"
#include "charts/PainterGraphics.h"
#include "charts/Trace.h"
#include "platform/CooperativeThread.h"

#include <QPainter>
#include <QTimer>

#include <cmath>
#include <stdexcept>

Figure::Figure(QWidget *parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    // Qt then no longer clears the widget before painting, so drawOn has to fill the whole area
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    SetDefaults();
}

Figure::~Figure()
{
    Cleanup();
}

void Figure::SetDefaults()
{
    mBackGroundColor = QColor(0xC0, 0xC0, 0xC0);
    mFrameColor = QColor(0, 0, 0);
}

// Also puts the colours back to their defaults. Both Initialize forms pass through here, so
// colours have to be set after them.
void Figure::Cleanup()
{
    for (const auto &graph : std::as_const(mGraphs)) {
        if (graph)
            graph->Initialize();
    }
    mGraphs.clear();
    SetDefaults();
}

// Takes the highest graph index and returns the highest row and column index, not counts. For n =
// 4 there are 5 graphs: the root rounds to 2 rows, 5 / 2 rounds up to 3 columns, and the result is
// {1, 2} with one place left empty.
std::pair<int, int> Figure::gridShape(int n)
{
    const int count = std::max(0, n + 1);
    const int rows = std::max(0, int(std::lround(std::sqrt(double(count)))) - 1);
    const int columns = std::max(0, int(std::ceil(double(count) / (rows + 1))) - 1);
    return {rows, columns};
}

// Both arguments are highest indexes: (1, 2) makes 6 graphs. A negative one leaves the figure
// without graphs.
void Figure::Initialize(int rows, int columns)
{
    mRows = rows;
    mColumns = columns;
    Cleanup();
    if (rows < 0 || columns < 0)
        return;
    for (int i = 0; i < (rows + 1) * (columns + 1); ++i)
        mGraphs.append(std::make_shared<Graph>(this));
}

void Figure::Initialize(int n)
{
    Cleanup();
    std::tie(mRows, mColumns) = gridShape(n);
    for (int i = 0; i <= n; ++i)
        mGraphs.append(std::make_shared<Graph>(this));
}

Graph *Figure::graph(int row, int column) const
{
    return graph(column + row * (mColumns + 1));
}

// The figure keeps ownership; the pointer should not be kept across Initialize or Cleanup.
Graph *Figure::graph(int index) const
{
    if (index < 0 || index >= mGraphs.size())
        throw std::out_of_range("graph index");
    return mGraphs.at(index).get();
}

int Figure::IndexOfGraph(const Graph *graph) const
{
    for (int i = 0; i < mGraphs.size(); ++i) {
        if (mGraphs.at(i).get() == graph)
            return i;
    }
    return -1;
}

void Figure::DeselectAll()
{
    for (const auto &graph : std::as_const(mGraphs)) {
        for (const auto &trace : std::as_const(graph->Traces()))
            trace->Selected = false;
        graph->BoxSelected = false;
        graph->GraphSelected = false;
    }
}

void Figure::SetGraphLocations(int width, int height)
{
    const double columns = mColumns + 1;
    const double rows = mRows + 1;
    for (int i = 0; i <= mRows; ++i) {
        for (int j = 0; j <= mColumns; ++j) {
            const qsizetype k = j + qsizetype(i) * (mColumns + 1);
            // A grid made from a graph count can have more places than graphs.
            if (k >= mGraphs.size() || !mGraphs.at(k))
                continue;
            Graph *g = mGraphs.at(k).get();
            g->setWidth(int(width / columns));
            g->setHeight(int(height / rows));
            // Multiplying before dividing keeps rounding from adding up: at width 101 with 3
            // columns the lefts are 0, 33 and 67. The 64-bit product cannot overflow.
            g->setLeft(int(double(qint64(width) * j) / columns));
            g->setTop(int(double(qint64(height) * i) / rows));
        }
    }
}

void Figure::Draw(ChartGraphics &g, bool keepAspect, bool externalTarget)
{
    int e = g.width();
    int f = g.height();
    if (keepAspect && width() > 0 && height() > 0 && f > 0) {
        const double r = double(width()) / height();
        // The widget's shape is fitted inside the target: at 800 by 400, a target of 1000 by 1000
        // is used as 1000 by 500, and one of 1000 by 300 as 600 by 300.
        if (r > double(g.width()) / g.height()) {
            f = int(e / r);
        } else {
            e = int(f * r);
        }
    }
    const double sf = mScalingFactor;
    // No surface to draw on: nothing to show.
    if (e > 0 && f > 0 && std::isfinite(sf)) {
        if (externalTarget) {
            // A page or another surface of its own resolution takes the drawing directly, so
            // that lines and text keep the printer's sharpness.
            drawOn(g, e, f);
        } else {
            // On the screen through a picture at the device's resolution.
            const bool highResolution = sf > 1;
            // At factor 2 a widget of 400 by 300 gets a picture of 800 by 600, which is then drawn
            // back into 400 by 300.
            std::unique_ptr<ChartGraphics> picture =
                g.newLayer(highResolution ? int(sf * e) : e, highResolution ? int(sf * f) : f);
            drawOn(*picture, picture->width(), picture->height());
            g.drawLayer(*picture, 0, 0, highResolution ? e : picture->width(),
                        highResolution ? f : picture->height());
        }
    }
    // Reset even when nothing was drawn, so that a later drawing to another surface does not
    // inherit the screen's factor.
    mScalingFactor = 1;
}

void Figure::drawOn(ChartGraphics &g, int width, int height)
{
    g.setAntiAlias(AntiAlias);
    g.setForeColor(mBackGroundColor);
    g.fillRect(0, 0, width, height);
    g.setPenSize(1 * mScalingFactor);
    g.setForeColor(mFrameColor);
    g.drawRect(0, 0, width, height);
    SetGraphLocations(width, height);
    for (const auto &graph : std::as_const(mGraphs))
        graph->Draw(&g);
}

void Figure::DrawToGraphics(ChartGraphics &g, bool keepAspect)
{
    Draw(g, keepAspect, true);
}

// Inside a cooperative thread the update waits for a zero-interval timer and so runs from the
// event loop. Starting the timer again while it is pending restarts it, so several calls in a row
// end in one update.
void Figure::Redraw()
{
    if (!Platform::CooperativeThread::current()) {
        update();
        return;
    }
    if (!mRedrawTimer) {
        mRedrawTimer = new QTimer(this);
        mRedrawTimer->setSingleShot(true);
        mRedrawTimer->setInterval(0);
        connect(mRedrawTimer, &QTimer::timeout, this, &Figure::RedrawNow);
    }
    mRedrawTimer->start();
}

void Figure::RedrawNow()
{
    update();
}

void Figure::AutoScaleOccured(Graph *graph, int axis)
{
    if (AutoScale)
        AutoScale(graph, axis);
}

double Figure::backingScaleFactor() const
{
    return devicePixelRatioF();
}

void Figure::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    PainterGraphics g(&painter, width(), height());
    // Has to come before Draw, which takes the picture size and the pen width from it.
    mScalingFactor = backingScaleFactor();
    Draw(g, false, false);
}

void Figure::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!mOpened) {
        // Set before the callback, so that a show event raised within Open does not call it a
        // second time.
        mOpened = true;
        if (Open)
            Open();
    }
}
