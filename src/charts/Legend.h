#pragma once

#include <QColor>

#include <utility>

class ChartGraphics;
class Graph;

// The key of one graph: a framed box inside the plot box listing the visible traces, each with
// its name and a sample of its line and marker.
class Legend
{
public:
    explicit Legend(Graph *graph, int location = 0);

    // Placement codes: 0 top right, 1 top left, 2 bottom right, 3 bottom left, 4 top centre,
    // 5 bottom centre, 6 middle right, 7 middle left; any other code stores 0.
    int Location() const { return mLocation; }
    void setLocation(int location);

    // Draws itself into the plot box that the graph's drawing in progress recorded.
    void Draw(ChartGraphics *g) const;
    double ScalingFactor() const;

    int TextSize = 11;
    bool Visible = false;
    QColor BoxColor{0xFF, 0xFF, 0xFF};
    QColor BoxFrameColor{0, 0, 0};
    QColor TextColor{0, 0, 0};

private:
    void SetDefaults();
    // The top-left corner for the placement code in the plot box of the drawing under way.
    std::pair<int, int> corner(int width, int height, int margin) const;

    int mLocation = 0;
    Graph *mGraph;
};
