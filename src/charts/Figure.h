#pragma once

#include "charts/GraphOwner.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class ChartGraphics;
class Graph;
class QTimer;
class Trace;

// The chart control: a canvas holding a grid of graphs. It tiles its area with them, paints
// them at the screen's resolution, redraws on request (also from a cooperative thread) and turns
// mouse actions into events of its own after finding the graph, plot box and trace under the
// pointer. It changes nothing on a mouse action itself: its owner's handlers do.
class Figure : public QWidget, public GraphOwner
{
    Q_OBJECT

public:
    explicit Figure(QWidget *parent = nullptr);
    ~Figure() override;

    // A grid of (rows + 1) x (columns + 1) new graphs; the arguments are highest indexes.
    void Initialize(int rows, int columns);
    // n + 1 new graphs in a near-square grid (n = -1: none).
    void Initialize(int n);
    void Initialize() { Initialize(0); }

    // The graph at column + row x (columns + 1), or at an index; throws std::out_of_range.
    Graph *graph(int row, int column) const;
    Graph *graph(int index) const;
    int IndexOfGraph(const Graph *graph) const;
    int GraphCount() const { return int(mGraphs.size()); }
    QList<std::shared_ptr<Graph>> &Graphs() { return mGraphs; }
    int rows() const { return mRows; }
    int columns() const { return mColumns; }

    QColor BackGroundColor() const { return mBackGroundColor; }
    void setBackGroundColor(const QColor &colour) { mBackGroundColor = colour; }
    QColor FrameColor() const { return mFrameColor; }
    void setFrameColor(const QColor &colour) { mFrameColor = colour; }

    // Clears the selection flags of every graph and trace.
    void DeselectAll();
    // Gives every graph its cell of a drawing of width x height pixels.
    void SetGraphLocations(int width, int height);
    // Draws the whole figure into the surface. With keepAspect the figure keeps the control's
    // proportions at the surface's top left; an external target (a page) is drawn on directly, at
    // its own resolution. Ends with the scaling factor back at 1.
    void Draw(ChartGraphics &g, bool keepAspect, bool externalTarget);
    void DrawToGraphics(ChartGraphics &g, bool keepAspect);
    // Asks for a repaint: at once on the main thread, through a one-shot timer from a
    // cooperative thread, so that several requests give one paint.
    void Redraw();

    double ScalingFactor() const override { return mScalingFactor; }
    // Set before DrawToGraphics to scale pens, markers and text of that drawing.
    void setScalingFactor(double factor) { mScalingFactor = factor; }
    void AutoScaleOccured(Graph *graph, int axis) override;

    // Mouse actions in the control's points, as the toolkit delivers them.
    bool Event_MouseDown(int x, int y);
    void Event_MouseUp(int x, int y);
    void Event_MouseMove(int x, int y);
    void Event_MouseDrag(int x, int y);
    void Event_DoubleClick(int x, int y);
    bool Event_MouseWheel(int x, int y, int deltaX, int deltaY);

    bool EnableMouseEvents = true;
    bool AntiAlias = true;

    // Events for the owner. Positions are drawing pixels (points times the scaling factor) but
    // for MouseDown; a missing handler counts as returning false.
    std::function<bool(Graph *, int x, int y)> GraphClick;
    std::function<bool(Graph *, Trace *, int x, int y, double xv, double yv, qsizetype index)>
        TraceClick;
    std::function<bool(Graph *, int x, int y, double xv, double yv)> MouseOverBox;
    std::function<bool(Graph *, int x, int y)> MouseOverGraph;
    std::function<void(int x, int y)> MouseMove;
    std::function<bool(Graph *, int x, int y, double xv, double yv)> BoxClick;
    std::function<bool(Graph *, Trace *, int x, int y, double xv, double yv, qsizetype index)>
        MouseOverTrace;
    std::function<void(int x, int y)> FigureClick;
    std::function<bool(Graph *, Trace *, int x, int y, double xv, double yv, qsizetype index)>
        MouseDownTrace;
    std::function<bool(Graph *, int x, int y, double xv, double yv)> MouseDownBox;
    std::function<bool(Graph *, int x, int y)> MouseDownGraph;
    std::function<void(int x, int y)> MouseDownFigure;
    std::function<void(Graph *, int axis)> AutoScale;
    std::function<void()> Open;
    std::function<void(int x, int y)> MouseDrag;
    std::function<void(int x, int y)> DoubleClick;
    std::function<bool(int x, int y, int deltaX, int deltaY)> MouseWheel;
    std::function<bool(int x, int y)> MouseDown;

    // The near-square grid for n + 1 graphs: highest row and column index.
    static std::pair<int, int> gridShape(int n);

protected:
    // Device pixels per point of the window the control is shown in.
    virtual double backingScaleFactor() const;

    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void Cleanup();
    void SetDefaults();
    void drawOn(ChartGraphics &g, int width, int height);
    void RedrawNow();
    // Takes the window's scale into the scaling factor and returns the position in drawing
    // pixels.
    QPoint scaled(int x, int y);
    Graph *graphAt(const QPoint &p) const;
    Trace *traceAt(Graph *graph, const QPoint &p, qsizetype &index) const;

    QList<std::shared_ptr<Graph>> mGraphs;
    int mRows = 0;
    int mColumns = 0;
    QColor mBackGroundColor{0xC0, 0xC0, 0xC0};
    QColor mFrameColor{0, 0, 0};
    // Starts at 1, so a drawing before the first paint has real pens and text.
    double mScalingFactor = 1;
    QTimer *mRedrawTimer = nullptr;
    bool mPressHeld = false;
    bool mOpened = false;
};
