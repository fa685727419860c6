#pragma once

#include <QList>

// The chart view's X ticks over a range of X values: at most 19 intervals of 1, 2, 5 or 10
// times a power of ten, from the range rounded outwards to whole steps.
struct ChartXTicks
{
    double lo = 0;
    double hi = 0;
    double step = 0;
    QList<double> ticks;

    // Values that are no finite number give no ticks (an empty list) and lo = hi = 0.
    static ChartXTicks over(double minX, double maxX);
};
