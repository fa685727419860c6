#pragma once

#include "charts/Figure.h"
#include "charts/Graph.h"
#include "charts/GraphOwner.h"

#include <QList>
#include <QString>
#include <memory>
#include <ostream>
#include <utility>

// Test messages show texts as texts.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// A stand-in for the figure: a settable scaling factor and a list of the axis notices.
class FakeOwner : public GraphOwner
{
public:
    double ScalingFactor() const override { return sf; }
    void AutoScaleOccured(Graph *graph, int axis) override { notices.append({graph, axis}); }

    double sf = 1;
    QList<std::pair<Graph *, int>> notices;
};

// A graph on a fake figure, placed at (left, top) with the given size and margins.
struct PlacedGraph
{
    FakeOwner owner;
    Graph graph{&owner};

    void place(int left, int top, int width, int height, int ml = 0, int mt = 0, int mr = 0,
               int mb = 0)
    {
        graph.setLeft(left);
        graph.setTop(top);
        graph.setWidth(width);
        graph.setHeight(height);
        graph.setMarginLeft(ml);
        graph.setMarginTop(mt);
        graph.setMarginRight(mr);
        graph.setMarginBottom(mb);
    }
};

// A figure on a window of a chosen scale factor.
class ScaledFigure : public Figure
{
public:
    double scale = 1;

protected:
    double backingScaleFactor() const override { return scale; }
};
