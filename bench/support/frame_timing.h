#pragma once

// Timing of whole game frames for the benchmarks that boot the real game.

#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/boot.h"
#include "bench/support/statistics.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The options of a headless, seeded run on an empty data folder of its own,
// cleared away at exit. The run itself is left as it is at exit (the engine's
// statics go in their own order).
inline citydrive_app::Options freshHeadlessRun(const std::string& name) {
    static std::filesystem::path folder;
    folder = std::filesystem::temp_directory_path() / ("citydrive_bench_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    });
    citydrive_app::Options options;
    options.headless = true;
    options.dataDir = folder;
    options.hasSeed = true;
    options.seed = 7;
    return options;
}

// One frame of the game as the executable runs it, in seconds.
inline double timedFrame(citydrive_app::Session& session) {
    const Clock::time_point t0 = Clock::now();
    citydrive_app::runFrame(session);
    return seconds(t0, Clock::now());
}


// Times one game frame per iteration of the benchmark's loop, with after(),
// when given, called after each frame; sets the median, 99th percentile and
// worst frame as counters and returns the median in seconds.
template <typename Frame, typename After = void (*)()>
double reportFrames(benchmark::State& state, std::size_t expected, Frame frame, After after = [] {}) {
    std::vector<double> samples;
    samples.reserve(expected);
    for (auto _ : state) {
        const double t = frame();
        samples.push_back(t);
        state.SetIterationTime(t);
        after();
    }
    const double median = percentile(samples, 0.5);
    state.counters["median_ms"] = median * 1e3;
    state.counters["p99_ms"] = percentile(samples, 0.99) * 1e3;
    state.counters["max_ms"] = percentile(samples, 1.0) * 1e3;
    return median;
}

}  // namespace bench
