#pragma once

// Timing of whole game frames for the benchmarks that boot the real game.

#include <algorithm>
#include <chrono>
#include <vector>

#include "app/boot.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// One frame of the game as the executable runs it, in seconds.
inline double timedFrame(citydrive_app::Session& session) {
    const Clock::time_point t0 = Clock::now();
    citydrive_app::runFrame(session);
    return seconds(t0, Clock::now());
}

// The p-th fraction (0..1) of the samples, nearest rank.
inline double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

}  // namespace bench
