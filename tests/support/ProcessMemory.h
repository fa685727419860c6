#pragma once

#include <QtGlobal>

// The test process's own memory: what the allocator has handed out, and what is resident now
// and at its peak since the last reset.
namespace ProcessMemory {

qint64 allocatedBytes();
qint64 residentBytes();
qint64 peakResidentBytes();
// Starts the peak afresh from what is resident now; false when the kernel refuses.
bool resetPeak();

} // namespace ProcessMemory
