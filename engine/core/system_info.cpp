/*
 * Reads physical memory size from sysconf and heap use from glibc's mallinfo2, keeping no state.
 */
#include "engine/core/system_info.h"

#include <malloc.h>
#include <unistd.h>

namespace engine {

int SystemInfo::systemMemorySize() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return int((int64_t(pages) * int64_t(pageSize)) / (1024 * 1024));
}

int64_t SystemInfo::heapBytesInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    // Large blocks mapped outside the heap count in hblkhd, not uordblks.
    return int64_t(info.uordblks + info.hblkhd);
}

}  // namespace engine
