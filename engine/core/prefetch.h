#pragma once
// Hints to the memory system that a range of bytes is about to be used, so
// the cache misses of several objects overlap instead of following one
// another. A hint only: nothing is read, and any address is safe.

#include <cstddef>

namespace engine {

inline void prefetchBytes(const void* start, size_t size, bool forWriting = false) {
    const char* p = static_cast<const char*>(start);
    if (!p || size == 0) return;
    // Every line the range touches, the last one by its last byte.
    for (size_t at = 0; at < size + 63; at += 64) {
        const char* line = p + (at < size ? at : size - 1);
        if (forWriting) __builtin_prefetch(line, 1);
        else __builtin_prefetch(line, 0);
    }
}

}  // namespace engine
