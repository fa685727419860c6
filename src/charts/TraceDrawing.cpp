// Trace: drawing of markers, stems and line segments, clipped to the graph's limits in data
// units, and the geometry of every marker shape and dash pattern.
#include "Trace.h"

#include "charts/ChartGraphics.h"
#include "charts/Graph.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

bool finitePoint(double a, double b)
{
    return std::isfinite(a) && std::isfinite(b);
}

bool samePixel(double a, double b)
{
    return std::lround(a) == std::lround(b);
}

// A pixel cut toward zero; positions that are no finite number (or far beyond any surface)
// give no pixel.
bool truncated(double v, int &out)
{
    if (!std::isfinite(v) || std::abs(v) > 1.0e9)
        return false;
    out = int(v);
    return true;
}

struct Limits
{
    double minX, maxX, minY, maxY;

    bool inside(double x, double y) const
    {
        return minX <= x && x <= maxX && minY <= y && y <= maxY;
    }
    bool outside(double x, double y) const { return x < minX || x > maxX || y < minY || y > maxY; }
    // Both points beyond the same limit: the segment cannot cross the box.
    bool sameSide(double x1, double y1, double x2, double y2) const
    {
        return (x1 < minX && x2 < minX) || (x1 > maxX && x2 > maxX) || (y1 < minY && y2 < minY) ||
               (y1 > maxY && y2 > maxY);
    }
};

Limits limitsOf(const Graph *graph)
{
    return {graph->MinX(), graph->MaxX(), graph->MinY(), graph->MaxY()};
}

} // namespace

void Trace::Draw(ChartGraphics *g) const
{
    if (!g || !Visible || (MarkerStyle == NoMarker && LineStyle == NoLine))
        return;
    const double sf = ScalingFactor();
    g->setForeColor(Selected ? mGraph->SelectColor : LineColor);
    g->setPenSize((Selected ? LineWidth + 2 : LineWidth) * sf);
    const qsizetype count = pointCount();
    const Graph::AxisMap toX = mGraph->xMap();
    const Graph::AxisMap toY = mGraph->yMap();
    const double boxWidth = mGraph->Width() - mGraph->MarginLeft() - mGraph->MarginRight();
    if (LineStyle == Solid && MarkerStyle == NoMarker && !Stem && !SkipDecreasingXvalues &&
        count > 4 * std::max(1.0, boxWidth)) {
        drawDense(g, count);
        return;
    }
    const bool onlyLine = MarkerStyle == NoMarker && !Stem;
    auto pixel = [&toX](double v) {
        const double p = toX(v);
        return std::isfinite(p) ? std::llround(std::clamp(p, -1.0e15, 1.0e15))
                                : (p > 0 ? LLONG_MAX : LLONG_MIN);
    };
    double ppx = 0;
    double ppy = 0;
    qsizetype previous = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const double xi = x.at(i);
        const double yi = yAt(i);
        const double px = toX(xi);
        const double py = toY(yi);
        const bool same = i > 0 && finitePoint(px, py) && finitePoint(ppx, ppy) &&
                          samePixel(px, ppx) && samePixel(py, ppy);
        if (!same && finitePoint(xi, yi)) {
            drawPoint(g, i);
            if (i > 0 && LineStyle != NoLine && !(SkipDecreasingXvalues && px < ppx))
                drawSegment(g, previous, i);
        }
        ppx = px;
        ppy = py;
        previous = i;
        // A run of 0s on ascending X is one horizontal line: its end is joined to this point
        // at once; its markers are drawn once per pixel column.
        const qsizetype end = zerosUntil(i);
        if (end > i + 1 && std::isfinite(px)) {
            const qsizetype next = onlyLine ? end : lastInColumn(i, end, pixel);
            if (next > i + 1)
                i = next - 1;
        }
    }
}

// A solid line of far more points than the box has columns: within each pixel column only the
// first, the lowest, the highest and the last point are joined. The line covers the same pixels
// as all its segments would, at a fraction of the cost. A run of 0s on ascending X is joined
// from its first point to its last.
void Trace::drawDense(ChartGraphics *g, qsizetype count) const
{
    const Graph::AxisMap toX = mGraph->xMap();
    auto column = [&toX](double v) { return std::floor(toX(v)); };
    qsizetype previous = -1;
    auto join = [&](qsizetype i) {
        if (previous >= 0 && previous != i)
            drawSegment(g, previous, i);
        previous = i;
    };
    qsizetype i = 0;
    while (i < count) {
        if (!finitePoint(x.at(i), yAt(i))) {
            previous = -1; // no line passes a point that is no number
            ++i;
            continue;
        }
        // A run of 0s across columns is one horizontal line up to its last column, which is
        // joined like any other.
        const qsizetype zeros = zerosUntil(i);
        const double c = column(x.at(i));
        if (zeros > i && column(x.at(zeros)) != c) {
            join(i);
            i = firstInColumn(i, zeros, column);
            continue;
        }
        qsizetype lowest = i;
        qsizetype highest = i;
        qsizetype last = i;
        qsizetype j = i + 1;
        while (j < count && finitePoint(x.at(j), yAt(j)) && column(x.at(j)) == c) {
            if (yAt(j) < yAt(lowest))
                lowest = j;
            if (yAt(j) > yAt(highest))
                highest = j;
            last = j;
            // 0s within the column count once.
            const qsizetype zerosEnd = zerosUntil(j);
            if (zerosEnd > j)
                last = lastInColumn(j, zerosEnd, column);
            j = last + 1;
        }
        qsizetype kept[] = {i, std::min(lowest, highest), std::max(lowest, highest), last};
        for (qsizetype k : kept)
            join(k);
        i = j;
    }
}

void Trace::drawPoint(ChartGraphics *g, qsizetype i) const
{
    const Limits lim = limitsOf(mGraph);
    const double xi = x.at(i);
    const double yi = yAt(i);
    if (MarkerStyle != NoMarker && lim.inside(xi, yi))
        DrawMarker(g, mGraph->Value2PixelX(xi), mGraph->Value2PixelY(yi));
    if (!Stem || xi < lim.minX || xi > lim.maxX)
        return;
    if ((lim.minY > 0 && lim.minY > yi) || (0 > lim.maxY && yi > lim.maxY))
        return;
    const double foot = std::clamp(0.0, lim.minY, std::max(lim.minY, lim.maxY));
    const double head = std::clamp(yi, lim.minY, std::max(lim.minY, lim.maxY));
    int sx = 0;
    int sy1 = 0;
    int sy2 = 0;
    if (truncated(mGraph->Value2PixelX(xi), sx) && truncated(mGraph->Value2PixelY(foot), sy1) &&
        truncated(mGraph->Value2PixelY(head), sy2))
        DrawStem(g, sx, sy1, sy2);
}

void Trace::drawSegment(ChartGraphics *g, qsizetype from, qsizetype i) const
{
    const Limits lim = limitsOf(mGraph);
    double xp = x.at(from);
    double yp = yAt(from);
    const double xi = x.at(i);
    const double yi = yAt(i);
    if (!finitePoint(xp, yp) || lim.sameSide(xp, yp, xi, yi))
        return;
    if (lim.outside(xp, yp)) {
        double ex = 0;
        double ey = 0;
        if (!FindEdgePoint(xp, yp, xi, yi, ex, ey))
            return;
        xp = ex;
        yp = ey;
    }
    double sx = xp;
    double sy = yp;
    double ex = xi;
    double ey = yi;
    if (lim.outside(xi, yi)) {
        // The segment starts where it leaves the limits, near the outside point.
        if (!FindEdgePoint(xi, yi, xp, yp, sx, sy))
            return;
        ex = xp;
        ey = yp;
    }
    DrawLine(g, mGraph->Value2PixelX(sx), mGraph->Value2PixelY(sy), mGraph->Value2PixelX(ex),
             mGraph->Value2PixelY(ey));
}

bool Trace::FindEdgePoint(double x1, double y1, double x2, double y2, double &X, double &Y) const
{
    const Limits lim = limitsOf(mGraph);
    const double m = (y2 - y1) / (x2 - x1);
    const double b = y1 - m * x1;
    double px = x1;
    double py = y1;
    auto xWithin = [&] { return lim.minX <= px && px <= lim.maxX; };
    auto yWithin = [&] { return lim.minY <= py && py <= lim.maxY; };
    // Left or right of the limits: onto that border, then corrected onto the top or bottom.
    auto acrossX = [&](double border) {
        px = border;
        py = m * border + b;
        if (lim.minY > py) {
            py = lim.minY;
            px = (lim.minY - b) / m;
            return xWithin();
        }
        if (py > lim.maxY) {
            py = lim.maxY;
            px = (lim.maxY - b) / m;
            return xWithin();
        }
        return true;
    };
    auto acrossY = [&](double border) {
        py = border;
        if (x1 == x2) {
            px = x1;
            return true;
        }
        px = (border - b) / m;
        if (lim.minX > px) {
            px = lim.minX;
            py = m * lim.minX + b;
            return yWithin();
        }
        if (px > lim.maxX) {
            px = lim.maxX;
            py = m * lim.maxX + b;
            return yWithin();
        }
        return true;
    };
    bool found = true;
    if (lim.minX > x1)
        found = acrossX(lim.minX);
    else if (x1 > lim.maxX)
        found = acrossX(lim.maxX);
    else if (lim.minY > y1)
        found = acrossY(lim.minY);
    else if (y1 > lim.maxY)
        found = acrossY(lim.maxY);
    const bool inBox = std::min(x1, x2) <= px && px <= std::max(x1, x2) && std::min(y1, y2) <= py &&
                       py <= std::max(y1, y2);
    if (!found || !inBox)
        return false;
    X = px;
    Y = py;
    return true;
}

void Trace::DrawMarker(ChartGraphics *g, double x, double y) const
{
    const double sf = ScalingFactor();
    const int s = MarkerSize;
    const double d = s * sf;
    const double h = (s / 2) * sf;
    const double t1 = (s / 3) * sf;
    const double t2 = ((2 * s) / 3) * sf;
    const bool outlined = MarkerStyle >= Square && MarkerStyle <= Triangle && !MarkerSolid;
    if ((MarkerStyle >= Cross && MarkerStyle <= Star) || outlined) {
        const double pw = g->penWidth();
        const int p = std::isfinite(pw) ? int(pw) / 2 : 0;
        x -= p;
        y -= p;
    }
    auto polygon = [&](const QList<QPointF> &corners) {
        if (MarkerSolid)
            g->fillPolygon(corners);
        else
            g->drawPolygon(corners);
    };
    switch (MarkerStyle) {
    case Point:
        g->fillOval(x - 1, y - 1, 3 * sf, 3 * sf);
        break;
    case Circle:
        if (MarkerSolid)
            g->fillOval(x - h, y - h, d, d);
        else
            g->drawOval(x - h, y - h, d, d);
        break;
    case Cross:
    case Star:
        g->drawLine(x - h, y - h, x + h, y + h);
        g->drawLine(x - h, y + h, x + h, y - h);
        if (MarkerStyle == Cross)
            break;
        [[fallthrough]];
    case Plus:
        g->drawLine(x, y - h, x, y + h);
        g->drawLine(x - h, y, x + h, y);
        break;
    case Square:
        polygon({{x - h, y - h}, {x - h, y + h}, {x + h, y + h}, {x + h, y - h}});
        break;
    case Diamond:
        polygon({{x, y + h}, {x + h, y}, {x, y - h}, {x - h, y}});
        break;
    case Triangle:
        polygon({{x, y - t2}, {x + h, y + t1}, {x - h, y + t1}});
        break;
    default:
        break;
    }
}

void Trace::DrawLine(ChartGraphics *g, double x1, double y1, double x2, double y2) const
{
    const double pw = g->penWidth();
    const int p = std::isfinite(pw) ? int(pw) / 2 : 0;
    x1 -= p;
    y1 -= p;
    x2 -= p;
    y2 -= p;
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double length = std::sqrt(dx * dx + dy * dy);
    const double sf = ScalingFactor();
    double period = 0;
    // Pieces of one period, as distances from its start.
    QList<std::pair<double, double>> pieces;
    switch (LineStyle) {
    case Solid:
        g->drawLine(x1, y1, x2, y2);
        return;
    case Dotted:
        period = (LineWidth + 6) * sf;
        pieces = {{0, 2 * sf}};
        break;
    case DashDot: {
        period = (2 * LineWidth + 18) * sf;
        const double dot = 8 * sf + (LineWidth + 4) * sf;
        pieces = {{0, 8 * sf}, {dot, dot + 2 * sf}};
        break;
    }
    case Dashed:
        period = (LineWidth + 16) * sf;
        pieces = {{0, 8 * sf}};
        break;
    default:
        return;
    }
    // A pattern finer than a pixel, or one across an absurd distance, is drawn solid.
    if (!(length > period) || period <= 0 || length / period > 100000) {
        g->drawLine(x1, y1, x2, y2);
        return;
    }
    const long n = std::lround(length / period);
    for (long k = 0; k < n; ++k) {
        for (const auto &[a, b] : pieces) {
            const double from = (k * period + a) / length;
            const double to = (k * period + b) / length;
            g->drawLine(x1 + from * dx, y1 + from * dy, x1 + to * dx, y1 + to * dy);
        }
    }
}

void Trace::DrawStem(ChartGraphics *g, int x, int y1, int y2) const
{
    const double pw = g->penWidth();
    const int p = std::isfinite(pw) ? int(pw) / 2 : 0;
    g->drawLine(x - p, y1 - p, x - p, y2 - p);
}
