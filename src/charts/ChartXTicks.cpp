/*
 * Picks a round step for an X range, widens the range to whole multiples of that step and lists
 * the ticks. For 3 to 47 the raw step is 44 / 19, about 2.3; 1 and 2 give too many intervals, so
 * the step is 5 and the ticks run from 0 to 50.
 */
#include "ChartXTicks.h"

#include <cmath>

namespace {

constexpr double kZero = 1e-9;
constexpr int kMostIntervals = 19;
// A tick list never grows past this, whatever the arithmetic gives.
constexpr int kMostTicks = 1000;

} // namespace

ChartXTicks ChartXTicks::over(double minX, double maxX)
{
    ChartXTicks out;
    double range = maxX - minX;
    if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(range))
        return out;
    // Equal limits still get an axis: 5 to 5 is treated as 10 wide, which gives step 1 and ticks 5
    // to 15.
    if (range <= kZero)
        range = 10;
    const double s0 = range / kMostIntervals;
    const double m = std::pow(10.0, std::floor(std::log(s0) / std::log(10.0)));
    double step = 10 * m;
    for (double multiple : {1.0, 2.0, 5.0}) {
        if (range / (multiple * m) <= kMostIntervals) {
            step = multiple * m;
            break;
        }
    }
    const double lo = std::floor(minX / step) * step;
    const double hi = std::ceil(maxX / step) * step;
    double span = hi - lo;
    if (!std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(span))
        return out;
    if (span <= kZero)
        span = 10;
    if (step <= kZero)
        step = span / 10;
    out.lo = lo;
    out.hi = hi;
    out.step = step;
    for (int k = 0; k <= span / step && k < kMostTicks; ++k)
        out.ticks.append(lo + k * step);
    return out;
}
