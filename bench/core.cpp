// Costs of the engine core the game pays every frame or on every save:
// preference reads and writes, saves, number formatting, rotations.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/math/quaternion.h"

using namespace engine;

namespace {

// A private store in a fresh temporary folder for each benchmark.
struct TempStore {
    std::filesystem::path dir;
    TempStore() {
        // mkdtemp replaces the X's in place, so this must be a writable array, not a pointer to a
        // literal.
        char tmpl[] = "/tmp/citydrive-bench-XXXXXX";
        dir = mkdtemp(tmpl);
        Log::setConsoleOutput(false);
        PlayerPrefs::resetForTests();
        PlayerPrefs::open(dir / "prefs.sqlite");
    }
    // The store is reset before the folder holding its file is removed.
    ~TempStore() {
        PlayerPrefs::resetForTests();
        // With an error code, a failed removal is ignored; an exception leaving a destructor would
        // end the program.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// The library may call a benchmark function several times to settle the iteration count. Each call
// builds its own store, and only the loop over state is timed. The 200 other keys keep the lookup
// from running on a nearly empty store.
void BM_PrefsGetInt(benchmark::State& state) {
    TempStore store;
    for (int i = 0; i < 200; ++i) PlayerPrefs::setInt("key" + std::to_string(i), i);
    PlayerPrefs::setInt("TotalCoins", 1234);
    for (auto _ : state) benchmark::DoNotOptimize(PlayerPrefs::getInt("TotalCoins", 0));
}
BENCHMARK(BM_PrefsGetInt);

void BM_PrefsGetString(benchmark::State& state) {
    TempStore store;
    PlayerPrefs::setString("PlayerName", "Rider of the night");
    for (auto _ : state) benchmark::DoNotOptimize(PlayerPrefs::getString("PlayerName"));
}
BENCHMARK(BM_PrefsGetString);

void BM_PrefsSetInt(benchmark::State& state) {
    TempStore store;
    int v = 0;
    // The value changes on every pass, so no write repeats the one before. Nothing is saved in the
    // loop: this is the cost of the set alone.
    for (auto _ : state) PlayerPrefs::setInt("TotalCoins", ++v);
}
BENCHMARK(BM_PrefsSetInt);

// One changed key per save; set against BM_PrefsSave100Keys, it shows how the cost grows with the
// number of changed keys.
void BM_PrefsSaveOneKey(benchmark::State& state) {
    TempStore store;
    int v = 0;
    for (auto _ : state) {
        PlayerPrefs::setInt("TotalCoins", ++v);
        PlayerPrefs::save();
    }
}
BENCHMARK(BM_PrefsSaveOneKey)->Unit(benchmark::kMillisecond);

void BM_PrefsSave100Keys(benchmark::State& state) {
    TempStore store;
    std::vector<std::string> keys;
    // Names are built up front to keep string building out of the timing.
    for (int i = 0; i < 100; ++i) keys.push_back("level" + std::to_string(i) + "_best");
    int v = 0;
    for (auto _ : state) {
        // Raised once per pass, so all 100 keys differ from the last save.
        ++v;
        for (const auto& k : keys) PlayerPrefs::setInt(k, v);
        PlayerPrefs::save();
    }
}
BENCHMARK(BM_PrefsSave100Keys)->Unit(benchmark::kMillisecond);

void BM_FormatN0(benchmark::State& state) {
    float v = 1234567.0f;
    for (auto _ : state) benchmark::DoNotOptimize(toString(v, "N0"));
}
BENCHMARK(BM_FormatN0);

void BM_FormatShortest(benchmark::State& state) {
    // 0.1 has no exact binary form, so the formatter has real digits to settle.
    float v = 0.1f;
    for (auto _ : state) benchmark::DoNotOptimize(toString(v));
}
BENCHMARK(BM_FormatShortest);

void BM_EulerRoundTrip(benchmark::State& state) {
    Vector3 e(12.0f, 250.0f, 33.0f);
    for (auto _ : state) {
        // Both conversions are timed as one figure; the sink below keeps the compiler from
        // dropping them.
        Vector3 r = Quaternion::euler(e).eulerAngles();
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_EulerRoundTrip);

}  // namespace
