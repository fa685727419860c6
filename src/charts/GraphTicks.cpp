// Graph: automatic limits from the visible traces, and major and minor ticks with their labels.
#include "Graph.h"

#include "charts/ChartNumbers.h"
#include "charts/GraphOwner.h"
#include "charts/Trace.h"

#include <cmath>
#include <stdexcept>

namespace {

double log10Of(double v)
{
    return std::log(v) / std::log(10.0);
}

// The label text of a tick: a short decimal text for people, or with a pattern such as "0.00"
// that many decimals.
QString tickLabel(double value, const QString &pattern)
{
    if (pattern.isEmpty())
        return ChartNumbers::label(value);
    const qsizetype point = pattern.indexOf(u'.');
    const int decimals = point < 0 ? 0 : int(pattern.size() - point - 1);
    return QString::number(value, 'f', std::min(decimals, 17));
}

} // namespace

struct Graph::Axis
{
    double &min;
    double &max;
    int scale;
    QList<double> &ticks;
    QStringList &labels;
    QList<double> &minor;
    const QString &format;
    bool x;
};

Graph::Axis Graph::axis(bool x)
{
    if (x)
        return {mMinX, mMaxX, XScaleType(), mXTick, XTickLabel, XMinorTick, XTickLabelFormat, true};
    return {mMinY, mMaxY, YScaleType(), mYTick, YTickLabel, YMinorTick, YTickLabelFormat, false};
}

void Graph::AutoFit()
{
    AutoFitX();
    AutoFitY();
}

void Graph::AutoTick()
{
    AutoTickX();
    AutoTickY();
}

void Graph::AutoFitX()
{
    fitAxis(true);
}

void Graph::AutoFitY()
{
    fitAxis(false);
}

void Graph::AutoTickX()
{
    tickAxis(true);
}

void Graph::AutoTickY()
{
    tickAxis(false);
}

void Graph::fitAxis(bool x)
{
    Axis a = axis(x);
    if (!dataExtent(x, a.min, a.max)) {
        a.min = a.scale == 0 ? -1 : 1;
        a.max = a.scale == 0 ? 1 : 10;
        tickAxis(x);
        return;
    }
    if (a.min == a.max && a.scale == 0) {
        a.min -= 1;
        a.max += 1;
    }
    if (a.scale == 1)
        roundToDecades(a, smallestGt0(x));
    else
        roundToSteps(a);
    tickAxis(x);
    if (mFigure)
        mFigure->AutoScaleOccured(this, x ? 0 : 1);
}

namespace {

// The extent of each trace's values; the traces of one chart share one list of X values, which
// is read once.
class Extents
{
public:
    explicit Extents(bool x)
        : mX(x)
    {}

    Trace::Extent of(const Trace &t)
    {
        if (!mX)
            return t.extent(false);
        if (t.x.constData() != mData || t.x.size() != mSize) {
            mData = t.x.constData();
            mSize = t.x.size();
            mExtent = t.extent(true);
        }
        return mExtent;
    }

private:
    bool mX;
    const double *mData = nullptr;
    qsizetype mSize = -1;
    Trace::Extent mExtent;
};

} // namespace

bool Graph::dataExtent(bool x, double &min, double &max) const
{
    const Trace *first = nullptr;
    for (const auto &t : mTraces) {
        if (t->Visible) {
            first = t.get();
            break;
        }
    }
    if (!first)
        return false;
    // Values that are no finite number take no part: they would make every limit unusable.
    Extents extents(x);
    const Trace::Extent seed = extents.of(*first);
    min = seed.any ? seed.min : 0;
    max = seed.any ? seed.max : 0;
    for (const auto &t : mTraces) {
        if (!t->Visible)
            continue;
        const Trace::Extent e = extents.of(*t);
        if (e.any) {
            min = std::min(min, e.min);
            max = std::max(max, e.max);
        }
    }
    return true;
}

void Graph::roundToDecades(Axis &a, double g)
{
    if (g <= 0)
        g = 1;
    if (g >= a.max)
        a.max = std::isfinite(10 * g) ? 10 * g : g;
    // Decades beyond a double's range end at the last one it holds.
    double lo = std::pow(10.0, std::floor(log10Of(g)));
    double hi = std::pow(10.0, std::ceil(log10Of(a.max)));
    if (!(lo > 0))
        lo = g;
    if (!std::isfinite(hi))
        hi = std::pow(10.0, std::floor(log10Of(a.max)));
    a.min = lo;
    a.max = std::isfinite(hi) ? hi : lo;
}

void Graph::roundToSteps(Axis &a)
{
    // Widened outwards to whole multiples of a tenth of the power of ten nearest the span.
    const double e = std::round(log10Of(a.max - a.min));
    const double p = std::pow(10.0, e - 1);
    const double lo = p * std::floor(a.min / p);
    const double hi = p * std::ceil(a.max / p);
    if (std::isfinite(lo) && std::isfinite(hi) && lo < hi) {
        a.min = lo;
        a.max = hi;
    }
}

double Graph::smallestGt0(bool x) const
{
    double r = x ? mMaxX : mMaxY;
    Extents extents(x);
    for (const auto &t : mTraces) {
        const double v = extents.of(*t).smallestPositive;
        if (r > v && v > 0)
            r = v;
    }
    return r;
}

bool Graph::IsDecadeBoundary(double value)
{
    const double l = log10Of(value);
    return std::isfinite(l) && std::abs(l - std::round(l)) < 0.000001;
}

void Graph::tickAxis(bool x)
{
    Axis a = axis(x);
    a.ticks.clear();
    if (!std::isfinite(a.min) || !std::isfinite(a.max))
        return;
    if (a.scale == 1) {
        if (a.min <= 0)
            a.min = smallestGt0(x);
        if (a.min <= 0 || a.min >= a.max)
            return;
        // X rounds the decade exponents outwards, Y to the nearest whole number.
        const double l0 = log10Of(a.min);
        const double l1 = log10Of(a.max);
        const int k0 = int(x ? std::floor(l0) : std::round(l0));
        const int k1 = int(x ? std::ceil(l1) : std::round(l1));
        QList<double> ticks;
        for (int k = k0; k < k1; ++k) {
            for (int m = 1; m <= 9; ++m) {
                const double candidate = std::pow(10.0, k) * m;
                if (a.min <= candidate && candidate <= a.max)
                    ticks.append(candidate);
            }
        }
        if (IsDecadeBoundary(a.max))
            ticks.append(a.max);
        setTicks(x, ticks);
        return;
    }
    if (a.min >= a.max)
        return;
    const double span = a.max - a.min;
    QList<double> major;
    for (int j = 0; j <= 10; ++j)
        major.append(j * span / 10 + a.min);
    setTicks(x, major);
    QList<double> minor;
    for (int i = 0; i <= 50; ++i) {
        if (i % 5 != 0)
            minor.append(i * span / 50 + a.min);
    }
    a.minor = minor;
}

void Graph::setTicks(bool x, const QList<double> &ticks)
{
    Axis a = axis(x);
    a.ticks = ticks;
    a.labels.clear();
    const bool sparse = a.scale == 1 && ticks.size() >= 12;
    // On a linear axis a tick meant to be 0 that computes as 1e-16 beside ticks of size 1 is
    // labelled 0.
    double largest = 0;
    for (double v : ticks) {
        if (std::isfinite(v) && a.scale != 1)
            largest = std::max(largest, std::abs(v));
    }
    for (double v : ticks) {
        if (sparse && !IsDecadeBoundary(v))
            a.labels.append(QString());
        else
            a.labels.append(tickLabel(std::abs(v) < largest * 1e-12 ? 0.0 : v, a.format));
    }
}

void Graph::setXTick(const QList<double> &ticks)
{
    setTicks(true, ticks);
}

void Graph::setYTick(const QList<double> &ticks)
{
    setTicks(false, ticks);
}

double Graph::XTick(qsizetype index) const
{
    if (index < 0)
        return 0;
    if (index >= mXTick.size())
        throw std::out_of_range("X tick index");
    return mXTick.at(index);
}

double Graph::YTick(qsizetype index) const
{
    if (index < 0)
        return 0;
    if (index >= mYTick.size())
        throw std::out_of_range("Y tick index");
    return mYTick.at(index);
}
