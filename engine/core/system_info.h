#pragma once
// Figures about the machine the game runs on, for the services that report
// them (the native bridge's memory fallbacks).

#include <cstdint>

namespace engine {

class SystemInfo {
public:
    // Installed memory in megabytes (MiB); 0 when the system does not say.
    static int systemMemorySize();
    // Bytes the program's allocator holds for live allocations.
    static int64_t heapBytesInUse();
};

}  // namespace engine
