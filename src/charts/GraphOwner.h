#pragma once

class Graph;

// What a graph needs of the figure that holds it: the drawing scale and the notice of an axis
// fitted to data. The figure is the one owner in the program; tests may stand in for it.
class GraphOwner
{
public:
    virtual ~GraphOwner() = default;
    // Device pixels per point for the drawing or mouse event under way.
    virtual double ScalingFactor() const = 0;
    virtual void AutoScaleOccured(Graph *graph, int axis) = 0;
};
