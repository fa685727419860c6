/*
 * Computes zoom windows, scroll bar values and wheel effects as plain functions that keep no
 * state. zoom changes one axis of the window and then derives both bars from the free room, which
 * is the extent less the window's span. panX and panY go the other way, from a bar value to a
 * window, so their formulas must stay the inverse of barValue.
 */
#include "ChartZoom.h"

#include <algorithm>
#include <cmath>

namespace ChartZoom {

namespace {

// A scroll value from a position within the free room, or the bar's own value where the room
// is empty (a window as wide as the extent) and the division has no answer.
int barValue(double offset, double unit, const Bar &bar, bool fromTop)
{
    const double steps = offset / unit;
    if (!std::isfinite(steps))
        return bar.value;
    const double v = fromTop ? 100 - steps : steps;
    const double limited = std::clamp(v, double(bar.minimum), double(bar.maximum));
    return int(std::trunc(limited));
}

// An extent 4 times the span gives 100 / 3, so 33; up to twice the span it stays 100. Only 0 / 0
// is caught here, since an infinite ratio simply gives 0.
int pageStep(double extent, double span)
{
    const double ratio = extent / span;
    if (std::isnan(ratio))
        return 100;
    return int(std::trunc(100 / std::max(1.0, ratio - 1)));
}

// The point of the window at the bar's share of the span; zooming in keeps it fixed. With an X
// window at bar value 25, halving around it leaves the bar at 25.
double centre(double low, double span, const Bar &bar)
{
    const double range = bar.maximum - bar.minimum;
    return range != 0 ? low + bar.value * span / range : low;
}

} // namespace

Step zoom(int code, const Limits &g, const Limits &window, const Bar &x, const Bar &y)
{
    Limits z = window;
    double dX = z[1] - z[0];
    double dY = z[3] - z[2];
    const double cX = centre(z[0], dX, x);
    const double cY = centre(z[2], dY, y);
    switch (code) {
    case 0:
        // Both edges move by half the old span but stop at the extent, so a window of 0 to 25 in 0
        // to 100 grows to 0 to 37.5, not to double.
        z[0] = std::max(g[0], z[0] - dX / 2);
        z[1] = std::min(g[1], z[1] + dX / 2);
        break;
    case 1:
        if (x.value == x.maximum) {
            z[0] = z[1] - dX / 2; // the right edge stays: following goes on
        } else {
            z[1] = cX + (z[1] - cX) / 2;
            z[0] = cX - (cX - z[0]) / 2;
        }
        break;
    case 2:
        z[2] = std::max(g[2], z[2] - dY / 2);
        z[3] = std::min(g[3], z[3] + dY / 2);
        break;
    case 3:
        z[3] = cY + (z[3] - cY) / 2;
        z[2] = cY - (cY - z[2]) / 2;
        break;
    default:
        break;
    }
    dX = z[1] - z[0];
    dY = z[3] - z[2];
    // The free room per scroll unit, taken from the new spans; it is 0 once the window fills the
    // extent, which barValue answers with the old value.
    const double uX = ((g[1] - g[0]) - dX) / 100;
    const double uY = ((g[3] - g[2]) - dY) / 100;
    Step out;
    out.window = z;
    if (x.value != x.maximum)
        out.xValue = barValue(z[0] - g[0], uX, x, false);
    out.yValue = barValue(z[2] - g[2], uY, y, true);
    out.xPageStep = pageStep(g[1] - g[0], dX);
    out.yPageStep = pageStep(g[3] - g[2], dY);
    return out;
}

// For an extent of 0 to 100 and a span of 25, value 40 gives 30 to 55 and value 100 gives 75 to
// 100.
Limits panX(const Limits &g, const Limits &window, int value)
{
    Limits z = window;
    const double span = z[1] - z[0];
    z[0] = g[0] + ((g[1] - g[0]) - span) / 100 * value;
    z[1] = z[0] + span;
    return z;
}

Limits panY(const Limits &g, const Limits &window, int value)
{
    Limits z = window;
    const double span = z[3] - z[2];
    z[2] = g[2] + ((g[3] - g[2]) - span) / 100 * (100 - value);
    z[3] = z[2] + span;
    return z;
}

int levelIn(int level)
{
    return std::min(std::max(1, level) * 2, kMostLevel);
}

int levelOut(int level)
{
    return int(std::trunc(std::max(1.0, level / 2.0)));
}

Wheel wheel(bool control, bool shift, int deltaX, int deltaY, bool hasTraces)
{
    auto sign = [](int v) { return v > 0 ? 1 : v < 0 ? -1 : 0; };
    Wheel w;
    if (control) {
        // Ctrl without traces does nothing at all; it does not fall back to scrolling.
        if (!hasTraces)
            return w;
        if (shift) {
            w.zoomX = sign(deltaY);
            w.refresh = deltaY != 0;
        } else {
            w.zoomX = sign(deltaX);
            w.zoomY = sign(deltaY);
            w.refresh = deltaX != 0 || deltaY != 0;
        }
        return w;
    }
    if (shift) {
        w.scrollX = deltaY;
    } else {
        w.scrollX = deltaX;
        // The Y bar has its 0 at the top, so moving up lowers its value.
        w.scrollY = -deltaY;
    }
    return w;
}

} // namespace ChartZoom
