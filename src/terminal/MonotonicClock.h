#pragma once

#include <QElapsedTimer>

// Milliseconds of the system's monotonic clock: the time base of receive-error stamps.
inline double monotonicMs()
{
    QElapsedTimer clock;
    clock.start();
    return double(clock.msecsSinceReference());
}
