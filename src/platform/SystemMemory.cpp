/*
 * Reads the RAM and swap totals through sysinfo and scales them by mem_unit to bytes.
 */
#include "SystemMemory.h"

#include <sys/sysinfo.h>

namespace Platform {

qint64 systemMemoryBytes()
{
    struct sysinfo info = {};
    if (::sysinfo(&info) != 0)
        return 0;
    const auto unit = qint64(info.mem_unit ? info.mem_unit : 1);
    return (qint64(info.totalram) + qint64(info.totalswap)) * unit;
}

} // namespace Platform
