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

// The kernel's figure for another process, in kilobytes ("VmRSS": resident now, "VmHWM": its
// peak); -1 when it cannot be read (the process has gone).
qint64 statusKb(qint64 pid, const char *field);

} // namespace ProcessMemory
