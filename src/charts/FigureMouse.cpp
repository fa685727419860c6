// Figure: the mouse chain. Every action is offered from the most specific target (a trace) to
// the least (the figure); a handler that returns true ends the offer.
#include "Figure.h"

#include "charts/Graph.h"
#include "charts/Trace.h"

#include <QMouseEvent>

#include <cmath>

namespace {

int truncated(double v)
{
    return std::isfinite(v) && std::abs(v) < 1.0e9 ? int(v) : 0;
}

} // namespace

// Also stores the window's scale in mScalingFactor, so an event handler must call this before any
// hit test. Graph positions are drawing pixels: at scale 2 the point (15, 40) is tested as (30,
// 80).
QPoint Figure::scaled(int x, int y)
{
    mScalingFactor = backingScaleFactor();
    return {truncated(x * mScalingFactor), truncated(y * mScalingFactor)};
}

// Takes the first hit in list order. Bounds are inclusive, so a pixel on an edge shared by two
// graphs belongs to the earlier one.
Graph *Figure::graphAt(const QPoint &p) const
{
    for (const auto &graph : mGraphs) {
        if (graph->Contains(p.x(), p.y()))
            return graph.get();
    }
    return nullptr;
}

// Searches in drawing order, so of two overlapping traces the one drawn first is found. The index
// has a meaning for the caller only when a trace is returned.
Trace *Figure::traceAt(Graph *graph, const QPoint &p, qsizetype &index) const
{
    for (const auto &trace : std::as_const(graph->Traces())) {
        if (trace->Contains(p.x(), p.y(), index))
            return trace.get();
    }
    return nullptr;
}

// The result ends up in mPressHeld, which decides whether later moves are drags and whether the
// release is handled.
bool Figure::Event_MouseDown(int x, int y)
{
    // Runs before the scaling and before the EnableMouseEvents test, so this handler gets the
    // control's own points and can end any press.
    if (MouseDown && MouseDown(x, y))
        return true;
    const QPoint p = scaled(x, y);
    if (!EnableMouseEvents)
        return false;
    Graph *graph = graphAt(p);
    if (!graph) {
        if (MouseDownFigure)
            MouseDownFigure(p.x(), p.y());
        // A press outside the graphs counts as held even without a handler; otherwise its release
        // would never reach FigureClick.
        return true;
    }
    if (!graph->BoxContains(p.x(), p.y()))
        return MouseDownGraph && MouseDownGraph(graph, p.x(), p.y());
    // Without handlers for traces and boxes the answer is false whatever lies there.
    if (!MouseDownTrace && !MouseDownBox)
        return false;
    const double xv = graph->Pixel2ValueX(p.x());
    const double yv = graph->Pixel2ValueY(p.y());
    qsizetype index = -1;
    // A trace under the pointer settles the answer: MouseDownBox gets only presses that hit no
    // trace.
    if (Trace *trace = traceAt(graph, p, index))
        return MouseDownTrace && MouseDownTrace(graph, trace, p.x(), p.y(), xv, yv, index);
    return MouseDownBox && MouseDownBox(graph, p.x(), p.y(), xv, yv);
}

// Walks the graphs itself instead of using graphAt, because a click refused by every handler of
// one graph goes on to the next one containing the point, and at last to FigureClick.
void Figure::Event_MouseUp(int x, int y)
{
    const QPoint p = scaled(x, y);
    for (const auto &shared : std::as_const(mGraphs)) {
        Graph *graph = shared.get();
        if (!graph->Contains(p.x(), p.y()))
            continue;
        if (graph->BoxContains(p.x(), p.y())) {
            const double xv = graph->Pixel2ValueX(p.x());
            const double yv = graph->Pixel2ValueY(p.y());
            if (TraceClick) {
                for (const auto &trace : std::as_const(graph->Traces())) {
                    qsizetype index = -1;
                    if (trace->Contains(p.x(), p.y(), index) &&
                        TraceClick(graph, trace.get(), p.x(), p.y(), xv, yv, index))
                        return;
                }
            }
            if (BoxClick && BoxClick(graph, p.x(), p.y(), xv, yv))
                return;
        }
        if (GraphClick && GraphClick(graph, p.x(), p.y()))
            return;
    }
    if (FigureClick)
        FigureClick(p.x(), p.y());
}

// Only the first graph under the pointer counts. MouseMove is called just for positions outside
// the graphs, so a refusal inside one does not reach it.
void Figure::Event_MouseMove(int x, int y)
{
    const QPoint p = scaled(x, y);
    if (!EnableMouseEvents)
        return;
    Graph *graph = graphAt(p);
    if (!graph) {
        if (MouseMove)
            MouseMove(p.x(), p.y());
        return;
    }
    if (!graph->BoxContains(p.x(), p.y())) {
        if (MouseOverGraph)
            MouseOverGraph(graph, p.x(), p.y());
        return;
    }
    // With nobody listening inside the box, the conversions and the search through the traces are
    // spared on each move.
    if (!MouseOverTrace && !MouseOverBox)
        return;
    const double xv = graph->Pixel2ValueX(p.x());
    const double yv = graph->Pixel2ValueY(p.y());
    if (MouseOverTrace) {
        for (const auto &trace : std::as_const(graph->Traces())) {
            qsizetype index = -1;
            if (trace->Contains(p.x(), p.y(), index) &&
                MouseOverTrace(graph, trace.get(), p.x(), p.y(), xv, yv, index))
                return;
        }
    }
    if (MouseOverBox)
        MouseOverBox(graph, p.x(), p.y(), xv, yv);
}

void Figure::Event_MouseDrag(int x, int y)
{
    const QPoint p = scaled(x, y);
    if (MouseDrag)
        MouseDrag(p.x(), p.y());
}

void Figure::Event_DoubleClick(int x, int y)
{
    const QPoint p = scaled(x, y);
    if (DoubleClick)
        DoubleClick(p.x(), p.y());
}

bool Figure::Event_MouseWheel(int x, int y, int deltaX, int deltaY)
{
    const QPoint p = scaled(x, y);
    return MouseWheel && MouseWheel(p.x(), p.y(), deltaX, deltaY);
}

// Qt offers an ignored press to the parent widget, so a press that nobody here took stays
// available there.
void Figure::mousePressEvent(QMouseEvent *event)
{
    const QPoint at(int(event->position().x()), int(event->position().y()));
    mPressHeld = Event_MouseDown(at.x(), at.y());
    event->setAccepted(mPressHeld);
}

void Figure::mouseReleaseEvent(QMouseEvent *event)
{
    if (!mPressHeld) {
        event->ignore();
        return;
    }
    // Cleared before the handlers run, so a move arriving while one of them runs an event loop of
    // its own is not taken for a drag.
    mPressHeld = false;
    const QPoint at(int(event->position().x()), int(event->position().y()));
    Event_MouseUp(at.x(), at.y());
}

// Without mouse tracking Qt sends moves only while a button is down; hovering needs tracking
// switched on.
void Figure::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at(int(event->position().x()), int(event->position().y()));
    if (mPressHeld)
        Event_MouseDrag(at.x(), at.y());
    else
        Event_MouseMove(at.x(), at.y());
}

// Qt sends press, release, double click, release. This event replaces the second press, so without
// setting mPressHeld here the last release would be ignored.
void Figure::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint at(int(event->position().x()), int(event->position().y()));
    Event_DoubleClick(at.x(), at.y());
    // The second press of a double click is a press too.
    mPressHeld = Event_MouseDown(at.x(), at.y());
}
