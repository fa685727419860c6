#include "settings/SettingLimits.h"

#include <cmath>

double SettingLimits::clamp(double value) const
{
    if (std::isnan(value) || value < min)
        return min;
    return value > max ? max : value;
}

qint64 SettingLimits::clamp(qint64 value) const
{
    // Integer limits are whole numbers well inside the range where a double is exact.
    if (double(value) < min)
        return qint64(min);
    return double(value) > max ? qint64(max) : value;
}
