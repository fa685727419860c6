#pragma once

namespace Platform {

// Hands the allocator's free memory back to the system. A flood leaves megabytes of freed
// blocks that the allocator would otherwise keep for reuse for as long as the program runs.
void releaseFreeMemory();

} // namespace Platform
