#pragma once

#include <QtGlobal>

// How long the calling thread has waited for a CPU since it started, in nanoseconds (the
// kernel's run delay; 0 where the kernel does not keep it). On a loaded machine a test that times
// an event from its own thread can tell from it how late the thread may have looked.
qint64 threadRunDelayNs();
