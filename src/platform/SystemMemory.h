#pragma once

#include <QtGlobal>

namespace Platform {

// The memory the machine has for programs: its RAM and swap together, in bytes; 0 when the
// system does not say.
qint64 systemMemoryBytes();

} // namespace Platform
