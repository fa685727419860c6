#include "Trace.h"

#include "charts/ChartNumbers.h"
#include "charts/Graph.h"

#include <QStringList>

#include <cmath>

namespace {

QStringList tokens(const QString &style)
{
    QStringList parts = style.split(u' ');
    for (QString &part : parts)
        part = part.trimmed();
    return parts;
}

// The code of the first token that one of the rows names; fallback when none does.
int firstNamed(const QString &style, std::initializer_list<std::pair<const char *, int>> rows,
               int fallback)
{
    for (const QString &token : tokens(style)) {
        for (const auto &[word, code] : rows) {
            if (token.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
                return code;
        }
    }
    return fallback;
}

// A pixel position cut toward zero, or nothing for a position that is no finite number.
bool pixelOf(double v, int &out)
{
    if (!std::isfinite(v) || std::abs(v) > 1.0e9)
        return false;
    out = int(v);
    return true;
}

} // namespace

Trace::Trace(Graph *graph)
    : LineStyle(Solid)
    , MarkerStyle(NoMarker)
    , LineWidth(1)
    , mGraph(graph)
{}

Trace::Trace(Graph *graph, const QList<double> &x, const QList<double> &y, const QString &style)
    : x(x)
    , y(y)
    , LineColor(GetColor(style))
    , LineStyle(GetLineStyle(style))
    , MarkerStyle(GetMarkerStyle(style))
    , LineWidth(GetLineWidth(style))
    , mGraph(graph)
{
    // The lists are copies: a caller's later change to its own list never reaches the trace.
}

int Trace::GetLineStyle(const QString &style)
{
    return firstNamed(style,
                      {{"-", Solid},
                       {"solid", Solid},
                       {":", Dotted},
                       {"dotted", Dotted},
                       {"-.", DashDot},
                       {"dashdot", DashDot},
                       {"--", Dashed},
                       {"dashed", Dashed},
                       {"n", NoLine},
                       {"none", NoLine}},
                      Solid);
}

int Trace::GetMarkerStyle(const QString &style)
{
    return firstNamed(style,
                      {{".", Point},
                       {"point", Point},
                       {"o", Circle},
                       {"circle", Circle},
                       {"x", Cross},
                       {"+", Plus},
                       {"plus", Plus},
                       {"*", Star},
                       {"star", Star},
                       {"s", Square},
                       {"square", Square},
                       {"d", Diamond},
                       {"diamond", Diamond},
                       {"t", Triangle},
                       {"triangle", Triangle}},
                      NoMarker);
}

int Trace::GetLineWidth(const QString &style)
{
    for (const QString &token : tokens(style)) {
        const double width = ChartNumbers::numericValue(token);
        if (width > 0)
            return int(std::min(width, 1000.0));
    }
    return 1;
}

QColor Trace::GetColor(const QString &style)
{
    static const QList<std::pair<const char *, QRgb>> colours{
        {"b", 0x0000FF}, {"blue", 0x0000FF},    {"g", 0x00CC00}, {"green", 0x00CC00},
        {"r", 0xFF0000}, {"red", 0xFF0000},     {"c", 0x00CCCC}, {"cyan", 0x00CCCC},
        {"m", 0xFF00FF}, {"magenta", 0xFF00FF}, {"y", 0xDDDD00}, {"yellow", 0xDDDD00}};
    for (const QString &token : tokens(style)) {
        for (const auto &[word, rgb] : colours) {
            if (token.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
                return QColor::fromRgb(rgb);
        }
    }
    return QColor(0, 0, 0);
}

void Trace::setSparseY(const SparseValues &values, bool xAscending)
{
    mSparseY = values;
    mSparse = true;
    mXAscending = xAscending;
    y.clear();
}

qsizetype Trace::pointCount() const
{
    return std::min(x.size(), mSparse ? mSparseY.size() : y.size());
}

qsizetype Trace::zerosUntil(qsizetype i) const
{
    if (!mSparse || !mXAscending)
        return i;
    const qsizetype end = std::min(mSparseY.missingUntil(i), pointCount() - 1);
    return end > i ? end : i;
}

Trace::Extent Trace::extent(bool xValues) const
{
    Extent e;
    auto take = [&e](double v) {
        if (!std::isfinite(v))
            return;
        e.min = e.any ? std::min(e.min, v) : v;
        e.max = e.any ? std::max(e.max, v) : v;
        e.any = true;
        if (v > 0)
            e.smallestPositive = std::min(e.smallestPositive, v);
    };
    if (xValues || !mSparse) {
        for (double v : xValues ? x : y)
            take(v);
        return e;
    }
    for (double v : mSparseY.values())
        take(v);
    if (!mSparseY.isDense())
        take(0.0); // the points no line reached
    return e;
}

double Trace::ScalingFactor() const
{
    return mGraph->ScalingFactor();
}

namespace {

// The data values whose pixels lie between two pixel positions; every value when the map has no
// usable scale.
struct Span
{
    double lo = -HUGE_VAL;
    double hi = HUGE_VAL;
    bool contains(double v) const { return v >= lo && v <= hi; }
};

Span spanOf(const Graph::AxisMap &map, double p0, double p1)
{
    double a = map.inverse(p0);
    double b = map.inverse(p1);
    if (std::isnan(a) || std::isnan(b))
        return {};
    if (a > b)
        std::swap(a, b);
    return {a, b};
}

bool usable(const Graph::AxisMap &map)
{
    return std::isfinite(map.scale) && map.scale != 0 && std::isfinite(map.origin) &&
           std::isfinite(map.low);
}

} // namespace

// What one hit test carries from point to point.
struct Trace::HitScan
{
    struct Point
    {
        qsizetype index = 0;
        int side = 0; // -1 left of the mouse's reach, 0 within it, 1 right of it
        bool placed = false;
        int column = 0;
        int row = 0;
    };

    double mx = 0;
    double my = 0;
    Graph::AxisMap toX;
    Graph::AxisMap toY;
    Span validX;
    Span validY;
    Span nearX;
    bool lines = false;
    bool stems = false;
    int stemRow = 0;
    bool lineHit = false;
    bool stemHit = false;
    bool havePrevious = false;
    Point previous;

    // Converts the point to its pixel once; false when it has none.
    bool place(Point &p, const Trace &trace) const
    {
        p.placed = p.placed || (pixelOf(toX(trace.x.at(p.index)), p.column) &&
                                pixelOf(toY(trace.yAt(p.index)), p.row));
        return p.placed;
    }
};

bool Trace::Contains(double mx, double my, qsizetype &index) const
{
    if (x.isEmpty())
        return false;
    HitScan scan;
    scan.mx = mx;
    scan.my = my;
    scan.toX = mGraph->xMap();
    scan.toY = mGraph->yMap();
    const double t = ContainsThreshold * ScalingFactor();
    const double reach = MarkerStyle == NoMarker ? t : std::max(t, double(MarkerSize / 2));
    // Points farther than this from the mouse column can neither be hit nor end a segment that
    // is; only the others are converted to pixels. Values beyond any surface are no points.
    const double slack = std::max(reach, 2 * t) + 2;
    if (usable(scan.toX) && usable(scan.toY)) {
        scan.validX = spanOf(scan.toX, -1.0e9, 1.0e9);
        scan.validY = spanOf(scan.toY, -1.0e9, 1.0e9);
        scan.nearX = spanOf(scan.toX, mx - slack, mx + slack);
    }
    scan.lines = LineStyle != NoLine && x.size() >= 2;
    scan.stems = Stem && pixelOf(scan.toY(0), scan.stemRow);
    // One pass over the points reduced to distinct pixels: a marker hit wins over any line or
    // stem hit, and the first of each kind counts.
    const qsizetype count = pointCount();
    const double *xs = x.constData();
    const double *ys = mSparse ? nullptr : y.constData();
    auto sideOf = [&scan](double v) {
        return v < scan.nearX.lo ? -1 : (v > scan.nearX.hi ? 1 : 0);
    };
    for (qsizetype i = 0; i < count; ++i) {
        // The common case first: a point far from the mouse on the same side as the one before
        // it, or no point at all, needs no more than these comparisons.
        const double v = xs[i];
        if (!scan.validX.contains(v) || !scan.validY.contains(ys ? ys[i] : mSparseY.at(i)))
            continue;
        const int side = sideOf(v);
        if (side != 0 && scan.havePrevious && scan.previous.side == side) {
            // The 0s of a run that lie on the same side are passed at once.
            const qsizetype end = ys ? i : zerosUntil(i);
            if (end > i)
                i = lastInColumn(i, end, [&scan, &sideOf](double x) {
                    return scan.validX.contains(x) ? sideOf(x) : (x < scan.validX.lo ? -2 : 2);
                });
            scan.previous = HitScan::Point{i, side};
            continue;
        }
        if (scanPoint(scan, i, side)) {
            index = i;
            return true;
        }
    }
    index = -1;
    return scan.lineHit || scan.stemHit;
}

bool Trace::scanPoint(HitScan &scan, qsizetype i, int side) const
{
    HitScan::Point p{i, side};
    HitScan::Point &previous = scan.previous;
    if (p.side == 0) {
        if (!scan.place(p, *this))
            return false;
        if (scan.havePrevious && previous.placed && previous.column == p.column &&
            previous.row == p.row)
            return false;
        if (MarkerContains(scan.mx, scan.my, p.column, p.row))
            return true;
        if (scan.stems && !scan.stemHit)
            scan.stemHit = LineContains(scan.mx, scan.my, p.column, scan.stemRow, p.column, p.row);
    }
    if (scan.lines && scan.havePrevious && !scan.lineHit &&
        (p.side == 0 || previous.side == 0 || p.side != previous.side) &&
        scan.place(previous, *this) && scan.place(p, *this))
        scan.lineHit =
            LineContains(scan.mx, scan.my, previous.column, previous.row, p.column, p.row);
    previous = p;
    scan.havePrevious = true;
    return false;
}

bool Trace::MarkerContains(double mx, double my, double px, double py) const
{
    const double t = ContainsThreshold * ScalingFactor();
    const double reach = MarkerStyle == NoMarker ? t : std::max(t, double(MarkerSize / 2));
    return std::abs(px - mx) <= reach && std::abs(py - my) <= reach;
}

bool Trace::LineContains(double mx, double my, double x1, double y1, double x2, double y2) const
{
    const double t = ContainsThreshold * ScalingFactor();
    // Nothing of the hit region lies farther than t * sqrt(2) outside the segment's bounding box;
    // testing that first saves the roots for the many segments far from the mouse.
    const double slack = 2 * t;
    if (mx < std::min(x1, x2) - slack || mx > std::max(x1, x2) + slack ||
        my < std::min(y1, y2) - slack || my > std::max(y1, y2) + slack)
        return false;
    const double length = std::hypot(x2 - x1, y2 - y1);
    const double d = std::abs((x2 - x1) * (y1 - my) - (x1 - mx) * (y2 - y1)) / length;
    if (d >= t)
        return false;
    if (std::hypot(mx - x1, my - y1) > t + length)
        return false;
    return std::hypot(mx - x2, my - y2) <= t + length;
}
