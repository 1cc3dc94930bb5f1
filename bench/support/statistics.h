#pragma once

// Order statistics of timed samples, for the benchmarks' counters.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace bench {

// The p-th fraction (0..1) of the samples, nearest rank.
inline double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

}  // namespace bench
