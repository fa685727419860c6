#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class ChartGraphics;
class GraphOwner;
class Legend;
class TextLabel;
class Trace;

// One plot of a figure: a plot box with axes, the traces drawn in it, free text labels, one
// legend and every setting of its look. Positions and sizes are pixels of the surface the figure
// draws on; the figure sets them before each drawing.
class Graph
{
public:
    explicit Graph(GraphOwner *figure);
    ~Graph();
    Graph(const Graph &) = delete;
    Graph &operator=(const Graph &) = delete;

    // Back to the default look with no traces and a new hidden legend; the text labels, scale
    // types, minor grid, tick-label formats, margins and position stay.
    void Initialize();

    // Plotting. A new trace without a colour of its own takes the next colour of the cycle.
    // Lists of different lengths make no trace (nullptr).
    Trace *Plot(const QList<double> &y, bool autofit);
    Trace *Plot(const QList<double> &x, const QList<double> &y, const QString &style, bool autofit);
    Trace *StemPlot(const QList<double> &y);
    Trace *StemPlot(const QList<double> &x, const QList<double> &y);

    // Limits: plain stores; SetLimits and setLimits also recompute the ticks.
    double MinX() const { return mMinX; }
    double MaxX() const { return mMaxX; }
    double MinY() const { return mMinY; }
    double MaxY() const { return mMaxY; }
    void setMinX(double v) { mMinX = v; }
    void setMaxX(double v) { mMaxX = v; }
    void setMinY(double v) { mMinY = v; }
    void setMaxY(double v) { mMaxY = v; }
    void SetLimits(double minX, double maxX, double minY, double maxY);
    QList<double> Limits() const { return {mMinX, mMaxX, mMinY, mMaxY}; }
    // Only a list of exactly four values is taken.
    void setLimits(const QList<double> &limits);

    int Top() const { return mTop; }
    int Left() const { return mLeft; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    void setTop(int v) { mTop = v; }
    void setLeft(int v) { mLeft = v; }
    void setWidth(int v) { mWidth = v; }
    void setHeight(int v) { mHeight = v; }

    int MarginLeft() const { return mMarginLeft; }
    int MarginTop() const { return mMarginTop; }
    int MarginRight() const { return mMarginRight; }
    int MarginBottom() const { return mMarginBottom; }
    void setMarginLeft(int v) { mMarginLeft = v; }
    void setMarginTop(int v) { mMarginTop = v; }
    void setMarginRight(int v) { mMarginRight = v; }
    void setMarginBottom(int v) { mMarginBottom = v; }

    // Hit tests in figure pixels, every bound inclusive.
    bool Contains(double x, double y) const;
    bool BoxContains(double x, double y) const;

    // Automatic limits and ticks.
    void AutoFit();
    void AutoTick();
    void AutoFitX();
    void AutoFitY();
    void AutoTickX();
    void AutoTickY();
    void setXTick(const QList<double> &ticks);
    void setYTick(const QList<double> &ticks);
    QList<double> &XTick() { return mXTick; }
    QList<double> &YTick() { return mYTick; }
    const QList<double> &XTick() const { return mXTick; }
    const QList<double> &YTick() const { return mYTick; }
    // 0 for a negative index; an index past the end throws std::out_of_range.
    double XTick(qsizetype index) const;
    double YTick(qsizetype index) const;
    static bool IsDecadeBoundary(double value);

    // Scales (0 linear, 1 logarithmic base 10); setting one refits its axis.
    int XScaleType() const { return mXScaleType; }
    int YScaleType() const { return mYScaleType; }
    void setXScaleType(int type);
    void setYScaleType(int type);

    // Value to pixel of one axis with its scale taken once, for loops over many values; gives
    // exactly what Value2PixelX or Value2PixelY gives.
    struct AxisMap
    {
        bool log = false;
        double origin = 0;
        double scale = 0;
        double low = 0;
        double operator()(double value) const;
        // The value at a pixel.
        double inverse(double pixel) const;
    };
    AxisMap xMap() const;
    AxisMap yMap() const;

    // Value to pixel and back. A result that cannot be formed (equal limits, a logarithm of a
    // value at or below 0) is not a number.
    double Value2PixelX(double value) const;
    double Value2PixelY(double value) const;
    double Pixel2ValueX(double pixel) const;
    double Pixel2ValueY(double pixel) const;

    // Traces: the graph's own list, in drawing order. Trace(index) throws std::out_of_range.
    Trace *trace(qsizetype index) const;
    qsizetype IndexOfTrace(const Trace *trace) const;
    qsizetype TraceCount() const { return mTraces.size(); }
    QList<std::shared_ptr<Trace>> &Traces() { return mTraces; }
    const QList<std::shared_ptr<Trace>> &Traces() const { return mTraces; }
    QList<QColor> &TraceColors() { return mColors; }

    Legend *legend() const { return mLegend.get(); }
    bool ShowLegend() const;
    void setShowLegend(bool show);

    TextLabel *AddTextLabel(const QString &text, double x, double y);
    TextLabel *textLabel(qsizetype index) const;
    qsizetype TextLabelCount() const { return mTextLabels.size(); }
    QList<std::shared_ptr<TextLabel>> &TextLabels() { return mTextLabels; }

    // Draws the whole graph into its rectangle of the surface (box, grids, ticks, labels, then
    // traces, legend and text labels) and records the plot box.
    void Draw(ChartGraphics *g);

    double ScalingFactor() const;
    GraphOwner *figure() const { return mFigure; }

    // Settings of the look, read and written directly.
    bool Grid = true;
    bool Box = true;
    QColor BoxColor{0xFF, 0xFF, 0xFF};
    bool BoxFrame = true;
    QColor BoxFrameColor{0, 0, 0};
    QColor GridColor{0xC0, 0xC0, 0xC0};
    int TickLabelSize = 12;
    int TitleSize = 18;
    int AxisLabelSize = 14;
    QString TextFont = QStringLiteral("Arial");
    QString XLabel;
    QString YLabel;
    QString Title;
    bool BoxSelected = false;
    bool GraphSelected = false;
    std::array<int, 4> BoxDimensions{0, 0, 0, 0};
    QStringList XTickLabel;
    QStringList YTickLabel;
    QColor TextColor{0, 0, 0};
    QList<double> XMinorTick;
    QList<double> YMinorTick;
    bool MinorGrid = false;
    QColor MinorGridColor{0xDF, 0xDF, 0xDF};
    QColor SelectColor{0x9F, 0xCF, 0xFF};
    QString XTickLabelFormat;
    QString YTickLabelFormat;

    static const QList<QColor> &colourCycle();

private:
    struct Axis;
    Axis axis(bool x);
    void cleanup();
    void fitAxis(bool x);
    bool dataExtent(bool x, double &min, double &max) const;
    static void roundToDecades(Axis &a, double smallestPositive);
    static void roundToSteps(Axis &a);
    void tickAxis(bool x);
    void setTicks(bool x, const QList<double> &ticks);
    double smallestGt0(bool x) const;
    Trace *addTrace(std::shared_ptr<Trace> trace);
    void layOutMargins(ChartGraphics *g);
    void drawGrids(ChartGraphics *g);
    void drawFrame(ChartGraphics *g);
    void drawTicks(ChartGraphics *g);
    void drawAxisLabels(ChartGraphics *g);

    double mMinX = -1;
    double mMaxX = 1;
    double mMinY = -1;
    double mMaxY = 1;
    QList<QColor> mColors;
    int mLeft = 0;
    int mTop = 0;
    QList<std::shared_ptr<Trace>> mTraces;
    int mWidth = 0;
    int mHeight = 0;
    GraphOwner *mFigure;
    int mMarginLeft = 0;
    int mMarginTop = 0;
    int mMarginRight = 0;
    int mMarginBottom = 0;
    QList<double> mXTick;
    QList<double> mYTick;
    int mYScaleType = 0;
    std::unique_ptr<Legend> mLegend;
    int mXScaleType = 0;
    QList<std::shared_ptr<TextLabel>> mTextLabels;
};
