#pragma once

#include <QtGlobal>

#include <limits>

// The values a numeric setting may hold, in the setting's own unit: the transmit delays and the
// remote-echo time-out in microseconds (the options dialog shows them in milliseconds), the
// refresh interval and the reconnect delay in milliseconds, the connection time-out in seconds.
// Settings text, automation and the options dialog all keep a value inside these limits.
struct SettingLimits
{
    double min = std::numeric_limits<double>::lowest();
    double max = std::numeric_limits<double>::max();

    // The nearest value inside the limits; NaN gives min.
    double clamp(double value) const;
    qint64 clamp(qint64 value) const;
    bool contains(double value) const { return value >= min && value <= max; }
};
