#pragma once

#include "charts/SparseValues.h"

#include <QColor>
#include <QList>
#include <QString>

#include <cmath>

class ChartGraphics;
class Graph;

// One data series of a graph: parallel lists of X and Y values and how they are drawn (line
// style, colour and width, marker, stems), with a hit test for the mouse.
class Trace
{
public:
    // Line style codes.
    enum LineStyles { Solid = 0, Dotted = 1, DashDot = 2, Dashed = 3, NoLine = 4 };
    // Marker codes.
    enum MarkerStyles {
        Point = 0,
        Circle = 1,
        Cross = 2,
        Plus = 3,
        Star = 4,
        Square = 5,
        Diamond = 6,
        Triangle = 7,
        NoMarker = 8
    };

    // A solid black line of width 1 without markers and without points.
    explicit Trace(Graph *graph);
    // Copies of the values; line style, marker, width and colour from the style text, a string
    // of tokens separated by single blanks ("r o --": red circles joined by dashes).
    Trace(Graph *graph, const QList<double> &x, const QList<double> &y, const QString &style);

    // The smallest and largest finite value and the smallest positive one of the X values or
    // the Y values; any is false when there is no finite value.
    struct Extent
    {
        bool any = false;
        double min = 0;
        double max = 0;
        double smallestPositive = HUGE_VAL;
    };
    Extent extent(bool xValues) const;

    // Y values kept as runs, for a trace that most points do not reach: every other point is 0,
    // and y stays empty. xAscending tells that x never decreases, so a run of 0s is drawn and
    // hit-tested as the one horizontal piece it is.
    void setSparseY(const SparseValues &values, bool xAscending);
    bool hasSparseY() const { return mSparse; }
    // The number of points: X values with their Y values.
    qsizetype pointCount() const;
    double yAt(qsizetype i) const { return mSparse ? mSparseY.at(i) : y.at(i); }

    // Whether a point of the figure (pixels) lies on the trace as drawn: a marker (index set to
    // the point's index), else a line segment or stem (index -1). With no points, false and index
    // untouched.
    bool Contains(double mx, double my, qsizetype &index) const;

    void Draw(ChartGraphics *g) const;
    void DrawMarker(ChartGraphics *g, double x, double y) const;
    void DrawLine(ChartGraphics *g, double x1, double y1, double x2, double y2) const;
    void DrawStem(ChartGraphics *g, int x, int y1, int y2) const;

    double ScalingFactor() const;
    Graph *graph() const { return mGraph; }

    static int GetLineStyle(const QString &style);
    static int GetMarkerStyle(const QString &style);
    static int GetLineWidth(const QString &style);
    static QColor GetColor(const QString &style);

    QList<double> x;
    QList<double> y;
    QColor LineColor{0, 0, 0};
    int LineStyle = 0;
    int MarkerStyle = 0;
    int LineWidth = 0;
    int MarkerSize = 7;
    bool Selected = false;
    QString DisplayName;
    bool MarkerSolid = false;
    bool Stem = false;
    bool Visible = true;
    int ContainsThreshold = 3;
    bool SkipDecreasingXvalues = false;

private:
    struct HitScan;
    bool scanPoint(HitScan &scan, qsizetype i, int side) const;
    bool LineContains(double mx, double my, double x1, double y1, double x2, double y2) const;
    bool MarkerContains(double mx, double my, double px, double py) const;
    bool FindEdgePoint(double x1, double y1, double x2, double y2, double &X, double &Y) const;
    void drawPoint(ChartGraphics *g, qsizetype i) const;
    void drawSegment(ChartGraphics *g, qsizetype from, qsizetype i) const;
    void drawDense(ChartGraphics *g, qsizetype count) const;

    // The last point of the run of 0s that holds point i where it may be passed in one step,
    // else i.
    qsizetype zerosUntil(qsizetype i) const;
    // The last point from i up to last whose pixel column is that of point i.
    template<typename Column>
    qsizetype lastInColumn(qsizetype i, qsizetype last, Column column) const;
    // The first point from first up to i whose pixel column is that of point i.
    template<typename Column>
    qsizetype firstInColumn(qsizetype first, qsizetype i, Column column) const;

    Graph *mGraph;
    SparseValues mSparseY;
    bool mSparse = false;
    bool mXAscending = false;
};

template<typename Column>
inline qsizetype Trace::lastInColumn(qsizetype i, qsizetype last, Column column) const
{
    // x does not decrease, so the points of one column are consecutive.
    const auto c = column(x.at(i));
    qsizetype lo = i;
    qsizetype hi = last;
    while (lo < hi) {
        const qsizetype mid = lo + (hi - lo + 1) / 2;
        if (column(x.at(mid)) == c)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

template<typename Column>
inline qsizetype Trace::firstInColumn(qsizetype first, qsizetype i, Column column) const
{
    const auto c = column(x.at(i));
    qsizetype lo = first;
    qsizetype hi = i;
    while (lo < hi) {
        const qsizetype mid = lo + (hi - lo) / 2;
        if (column(x.at(mid)) == c)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}
