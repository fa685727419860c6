/*
 * Holds one graph's traces, labels and settings and converts between axis values and pixels. The
 * plot methods build a trace, addTrace colours and stores it, and a fit of the axes can follow.
 * Limits, scale types, margins and position are the state the conversions share; they are read
 * afresh at each call, so results hold only once the graph has been placed and its margins laid
 * out. The owner is asked only for the scaling factor.
 */
#include "Graph.h"

#include "charts/GraphOwner.h"
#include "charts/Legend.h"
#include "charts/TextLabel.h"
#include "charts/Trace.h"

#include <cmath>
#include <stdexcept>

namespace {

QList<double> indexes(qsizetype count)
{
    QList<double> x;
    x.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        x.append(double(i));
    return x;
}

// Zero gives minus infinity and a negative value not-a-number, which finiteOrNaN later makes one
// case. The quotient can miss by a last bit: 1000 gives 2.9999999999999996, so do not compare
// results exactly.
double log10Of(double v)
{
    return std::log(v) / std::log(10.0);
}

// The result of a conversion, or not-a-number where it cannot be formed.
double finiteOrNaN(double v)
{
    return std::isfinite(v) ? v : std::nan("");
}

} // namespace

const QList<QColor> &Graph::colourCycle()
{
    static const QList<QColor> cycle{
        QColor(0x00, 0x00, 0xFF), QColor(0x00, 0xCC, 0x00), QColor(0xFF, 0x00, 0x00),
        QColor(0x00, 0xCC, 0xCC), QColor(0xFF, 0x00, 0xFF), QColor(0xDD, 0xDD, 0x00),
        QColor(0x94, 0x21, 0x92), QColor(0xFF, 0xB6, 0x00), QColor(0xAA, 0x79, 0x42)};
    return cycle;
}

Graph::Graph(GraphOwner *figure)
    : mFigure(figure)
{
    Initialize();
}

Graph::~Graph()
{
    cleanup();
}

// Trace pointers handed out earlier dangle after this, unless someone else shares ownership of the
// trace.
void Graph::cleanup()
{
    mLegend.reset();
    mTraces.clear();
}

void Graph::Initialize()
{
    cleanup();
    // A copy, so changes made through TraceColors() stay in this graph and leave the shared cycle
    // alone.
    mColors = colourCycle();
    AxisLabelSize = 14;
    Box = true;
    BoxColor = QColor(0xFF, 0xFF, 0xFF);
    BoxFrame = true;
    BoxFrameColor = QColor(0, 0, 0);
    BoxSelected = false;
    GraphSelected = false;
    Grid = true;
    GridColor = QColor(0xC0, 0xC0, 0xC0);
    MinorGridColor = QColor(0xDF, 0xDF, 0xDF);
    TextFont = QStringLiteral("Arial");
    TickLabelSize = 12;
    Title.clear();
    TitleSize = 18;
    XLabel.clear();
    YLabel.clear();
    TextColor = QColor(0, 0, 0);
    SelectColor = QColor(0x9F, 0xCF, 0xFF);
    mLegend = std::make_unique<Legend>(this);
    AutoFit();
}

// Black counts as no colour, so a trace cannot ask for black while the cycle has entries. The
// count is read before the append: the first trace takes entry 0, and with nine colours the tenth
// takes 9 % 9 = 0 again.
Trace *Graph::addTrace(std::shared_ptr<Trace> trace)
{
    // No colour named: the next of the cycle. A cycle emptied by a caller gives black.
    if (trace->LineColor == QColor(0, 0, 0) && !mColors.isEmpty())
        trace->LineColor = mColors.at(mTraces.size() % mColors.size());
    mTraces.append(trace);
    return trace.get();
}

Trace *Graph::Plot(const QList<double> &x, const QList<double> &y, const QString &style,
                   bool autofit)
{
    if (x.size() != y.size())
        return nullptr;
    Trace *made = addTrace(std::make_shared<Trace>(this, x, y, style));
    if (autofit)
        AutoFit();
    return made;
}

Trace *Graph::Plot(const QList<double> &y, bool autofit)
{
    return Plot(indexes(y.size()), y, QString(), autofit);
}

Trace *Graph::StemPlot(const QList<double> &x, const QList<double> &y)
{
    if (x.size() != y.size())
        return nullptr;
    auto trace = std::make_shared<Trace>(this, x, y, QStringLiteral("o n"));
    trace->Stem = true;
    trace->MarkerSolid = true;
    Trace *made = addTrace(trace);
    AutoFit();
    bool moved = false;
    // The fitted y range is widened to take in 0: limits 2 to 8 become 0 to 8, and -8 to -2 become
    // -8 to 0. Ticks belong to the old limits, so a change needs new ones.
    if (mMaxY < 0) {
        mMaxY = 0;
        moved = true;
    }
    if (mMinY > 0) {
        mMinY = 0;
        moved = true;
    }
    if (moved)
        AutoTickY();
    return made;
}

Trace *Graph::StemPlot(const QList<double> &y)
{
    return StemPlot(indexes(y.size()), y);
}

// The limits are not checked. Equal ones leave the axis no extent, and its conversions then give
// not-a-number.
void Graph::SetLimits(double minX, double maxX, double minY, double maxY)
{
    mMinX = minX;
    mMaxX = maxX;
    mMinY = minY;
    mMaxY = maxY;
    AutoTick();
}

void Graph::setLimits(const QList<double> &limits)
{
    if (limits.size() == 4)
        SetLimits(limits.at(0), limits.at(1), limits.at(2), limits.at(3));
}

bool Graph::Contains(double x, double y) const
{
    return Left() <= x && x <= Left() + Width() && Top() <= y && y <= Top() + Height();
}

bool Graph::BoxContains(double x, double y) const
{
    return mLeft + mMarginLeft <= x && x <= mLeft + mWidth - mMarginRight &&
           mTop + mMarginTop <= y && y <= mTop + mHeight - mMarginBottom;
}

void Graph::setXScaleType(int type)
{
    // Every type but 1 becomes 0, so code testing the scale type has just two cases to handle.
    mXScaleType = type == 1 ? 1 : 0;
    AutoFitX();
}

void Graph::setYScaleType(int type)
{
    mYScaleType = type == 1 ? 1 : 0;
    AutoFitY();
}

// With origin 20, scale 10 and low 5, the value 8 gives 20 + 10 x 3 = 50. On a logarithmic axis
// low is already a logarithm, so only the value is converted here.
double Graph::AxisMap::operator()(double value) const
{
    const double offset = log ? log10Of(value) - low : value - low;
    return finiteOrNaN(origin + scale * offset);
}

// Undoes the map above: pixel 50 gives 30 / 10 + 5 = 8. Unlike the forward direction it does not
// turn an infinite result into not-a-number.
double Graph::AxisMap::inverse(double pixel) const
{
    const double v = (pixel - origin) / scale + low;
    return log ? std::pow(10.0, v) : v;
}

// One pixel is taken off because a box of n pixels spans n - 1 steps. Left 0, width 241 and
// margins of 20 give w = 200; limits 0 to 10 make the scale 20, so value 5 lands on pixel 120 and
// value 10 on 220, the box's last pixel.
Graph::AxisMap Graph::xMap() const
{
    const double w = mWidth - mMarginLeft - mMarginRight - 1;
    AxisMap map;
    map.log = XScaleType() == 1;
    map.origin = mLeft + mMarginLeft;
    map.low = map.log ? log10Of(mMinX) : mMinX;
    map.scale = w / ((map.log ? log10Of(mMaxX) : mMaxX) - map.low);
    return map;
}

// Pixels grow downward, so the origin is the bottom row and the scale is negative. Height 141 with
// margins of 20 gives h = 100 and origin 120; with limits 0 to 10, value 3 lands on pixel 90.
Graph::AxisMap Graph::yMap() const
{
    const double h = mHeight - mMarginTop - mMarginBottom - 1;
    AxisMap map;
    map.log = YScaleType() == 1;
    map.origin = mTop + mMarginTop + h;
    map.low = map.log ? log10Of(mMinY) : mMinY;
    map.scale = -h / ((map.log ? log10Of(mMaxY) : mMaxY) - map.low);
    return map;
}

double Graph::Value2PixelX(double value) const
{
    return xMap()(value);
}

double Graph::Value2PixelY(double value) const
{
    return yMap()(value);
}

// Solves the xMap equation for the value, so both must change together. With the numbers given
// there, pixel 120 gives (100 + 20 x 0) / 20 = 5.
double Graph::Pixel2ValueX(double pixel) const
{
    const double w = mWidth - mMarginLeft - mMarginRight - 1;
    const double x0 = mLeft + mMarginLeft;
    if (XScaleType() == 1) {
        const double s = w / (log10Of(mMaxX) - log10Of(mMinX));
        return finiteOrNaN(std::pow(10.0, ((pixel - x0) + s * log10Of(mMinX)) / s));
    }
    const double s = w / (mMaxX - mMinX);
    return finiteOrNaN(((pixel - x0) + s * mMinX) / s);
}

double Graph::Pixel2ValueY(double pixel) const
{
    const double h = mHeight - mMarginTop - mMarginBottom - 1;
    const double y0 = mTop + mMarginTop + h;
    if (YScaleType() == 1) {
        const double s = -h / (log10Of(mMaxY) - log10Of(mMinY));
        return finiteOrNaN(std::pow(10.0, ((pixel - y0) + s * log10Of(mMinY)) / s));
    }
    const double s = -h / (mMaxY - mMinY);
    return finiteOrNaN(((pixel - y0) + s * mMinY) / s);
}

Trace *Graph::trace(qsizetype index) const
{
    if (index < 0 || index >= mTraces.size())
        throw std::out_of_range("trace index");
    return mTraces.at(index).get();
}

qsizetype Graph::IndexOfTrace(const Trace *trace) const
{
    for (qsizetype i = 0; i < mTraces.size(); ++i) {
        if (mTraces.at(i).get() == trace)
            return i;
    }
    return -1;
}

bool Graph::ShowLegend() const
{
    return mLegend && mLegend->Visible;
}

void Graph::setShowLegend(bool show)
{
    if (!mLegend)
        mLegend = std::make_unique<Legend>(this);
    mLegend->Visible = show;
}

TextLabel *Graph::AddTextLabel(const QString &text, double x, double y)
{
    mTextLabels.append(std::make_shared<TextLabel>(this, text, x, y));
    return mTextLabels.constLast().get();
}

TextLabel *Graph::textLabel(qsizetype index) const
{
    if (index < 0 || index >= mTextLabels.size())
        throw std::out_of_range("text label index");
    return mTextLabels.at(index).get();
}

// Asked from the owner at each call, so a changed factor applies to the next drawing. A graph
// without an owner draws at 1.
double Graph::ScalingFactor() const
{
    return mFigure ? mFigure->ScalingFactor() : 1.0;
}
