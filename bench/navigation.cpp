// Navigation on a generated 1.2 km grid city: bake time (fresh and from the
// cache), and paths and samples per second for seeded random point pairs.
// The traffic asks for one path per car every 10 fixed steps with 40 cars,
// i.e. 4 paths per 0.02 s step = 200 paths a second, plus one on-mesh sample
// per car per step = 2000 samples a second.

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_mesh_builder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <unistd.h>

using namespace engine;

namespace {

constexpr float kCity = 1200.0f;
constexpr float kBlock = 100.0f;
constexpr float kStreet = 12.0f;
constexpr int kLines = static_cast<int>(kCity / kBlock) + 1;  // 13 streets each way

// Streets as 100 m strips between crossings (as a level's road meshes come),
// crossings as squares, and in each block either a walkable plaza a kerb
// above the road or a building the traffic must not enter.
NavMeshGeometry gridCity() {
    NavMeshGeometry g;
    std::mt19937 rng(7);
    const float h = kStreet * 0.5f;
    for (int i = 0; i < kLines; ++i) {
        for (int j = 0; j < kLines; ++j) {
            const float x = i * kBlock, z = j * kBlock;
            g.addRectangle(x - h, z - h, x + h, z + h, 0);                        // crossing
            if (i + 1 < kLines) g.addRectangle(x + h, z - h, x + kBlock - h, z + h, 0);  // east street
            if (j + 1 < kLines) g.addRectangle(x - h, z + h, x + h, z + kBlock - h, 0);  // north street
            if (i + 1 < kLines && j + 1 < kLines) {
                const Vector3 lo{x + h + 4, 0, z + h + 4}, hi{x + kBlock - h - 4, 0, z + kBlock - h - 4};
                if (rng() % 4 == 0) {
                    g.addRectangle(lo.x, lo.z, hi.x, hi.z, 0.15f);  // plaza
                } else {
                    g.addBox(lo, {hi.x, 10.0f + static_cast<float>(rng() % 30), hi.z}, NavMeshAreas::notWalkable);
                }
            }
        }
    }
    return g;
}

NavMeshBuildSettings citySettings(float cellSize, int tileSize) {
    NavMeshBuildSettings s;
    s.agentRadius = 1.0f;
    s.agentHeight = 2.0f;
    s.agentClimb = 0.4f;
    s.cellSize = cellSize;
    s.cellHeight = 0.2f;
    s.tileSize = tileSize;
    return s;
}

// A random point on a street.
Vector3 streetPoint(std::mt19937& rng) {
    std::uniform_int_distribution<int> line(0, kLines - 1);
    std::uniform_real_distribution<float> along(0.0f, kCity), across(-4.0f, 4.0f);
    const float a = along(rng), c = line(rng) * kBlock + across(rng);
    return rng() % 2 ? Vector3(a, 0, c) : Vector3(c, 0, a);
}

const std::shared_ptr<NavMesh>& cityMesh() {
    static std::shared_ptr<NavMesh> mesh = NavMeshBuilder::build(gridCity(), citySettings(0.5f, 64));
    return mesh;
}

void BM_BakeCity(benchmark::State& state) {
    Log::setConsoleOutput(false);
    const NavMeshGeometry city = gridCity();
    NavMeshBuildSettings s = citySettings(static_cast<float>(state.range(0)) / 100.0f, static_cast<int>(state.range(1)));
    s.threads = static_cast<int>(state.range(2));
    NavMeshBuildReport report;
    for (auto _ : state) {
        auto mesh = NavMeshBuilder::build(city, s, &report);
        benchmark::DoNotOptimize(mesh);
    }
    state.counters["tiles"] = report.tiles;
    state.counters["polys"] = report.polygons;
    state.counters["failed"] = report.failedTiles;
    state.counters["tris"] = city.triangleCount();
}
// cell size (cm), tile size (cells), threads
BENCHMARK(BM_BakeCity)
    ->Args({50, 64, 1})
    ->Args({50, 64, 8})
    ->Args({50, 128, 8})
    ->Args({30, 128, 8})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

void BM_LoadCityFromCache(benchmark::State& state) {
    Log::setConsoleOutput(false);
    const auto dir = std::filesystem::temp_directory_path() / ("citydrive-navbench-" + std::to_string(::getpid()));
    Paths::setDataDir(dir);
    const NavMeshGeometry city = gridCity();
    const NavMeshBuildSettings s = citySettings(0.5f, 64);
    NavMeshBuilder::buildCached(city, s);  // writes the cache
    NavMeshBuildReport report;
    for (auto _ : state) {
        auto mesh = NavMeshBuilder::buildCached(city, s, &report);
        benchmark::DoNotOptimize(mesh);
    }
    state.counters["fromCache"] = report.fromCache ? 1 : 0;
    state.counters["fileMB"] = static_cast<double>(std::filesystem::file_size(report.cacheFile)) / 1e6;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadCityFromCache)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_CityPaths(benchmark::State& state) {
    const NavMesh& mesh = *cityMesh();
    std::mt19937 rng(42);
    std::vector<std::pair<Vector3, Vector3>> pairs;
    for (int i = 0; i < 4096; ++i) pairs.emplace_back(streetPoint(rng), streetPoint(rng));
    NavMeshPath path;
    size_t i = 0, complete = 0, corners = 0;
    for (auto _ : state) {
        const auto& p = pairs[i++ % pairs.size()];
        mesh.calculatePath(p.first, p.second, NavMeshAreas::allAreas, path);
        complete += path.status == NavMeshPathStatus::Complete;
        corners += path.corners.size();
    }
    state.counters["paths_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["complete_pct"] = 100.0 * static_cast<double>(complete) / static_cast<double>(state.iterations());
    state.counters["corners_avg"] = static_cast<double>(corners) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CityPaths)->Unit(benchmark::kMicrosecond);

void BM_CitySamplePosition(benchmark::State& state) {
    const NavMesh& mesh = *cityMesh();
    std::mt19937 rng(43);
    std::vector<Vector3> points;
    for (int i = 0; i < 4096; ++i) points.push_back(streetPoint(rng) + Vector3(0, 0.5f, 0));
    NavMeshHit hit;
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(mesh.samplePosition(points[i++ % points.size()], hit, 1.0f));
    state.counters["samples_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CitySamplePosition)->Unit(benchmark::kMicrosecond);

// One fixed step of the traffic's load: 40 cars each check they are on the
// mesh, and the tenth of them whose turn it is ask for a new path. The
// time per iteration is the share of a 20 ms step the traffic's navigation takes.
void BM_TrafficStep(benchmark::State& state) {
    const NavMesh& mesh = *cityMesh();
    constexpr int kCars = 40;
    std::mt19937 rng(44);
    std::vector<Vector3> cars, goals;
    for (int i = 0; i < kCars; ++i) {
        cars.push_back(streetPoint(rng) + Vector3(0, 0.5f, 0));
        goals.push_back(streetPoint(rng));
    }
    NavMeshPath path;
    NavMeshHit hit;
    int step = 0;
    for (auto _ : state) {
        for (int i = 0; i < kCars; ++i) {
            benchmark::DoNotOptimize(mesh.samplePosition(cars[static_cast<size_t>(i)], hit, 1.0f));
            if ((step + i) % 10 == 0) mesh.calculatePath(cars[static_cast<size_t>(i)], goals[static_cast<size_t>(i)],
                                                         NavMeshAreas::allAreas, path);
        }
        if (++step % 10 == 0)
            for (auto& g : goals) g = streetPoint(rng);
    }
}
BENCHMARK(BM_TrafficStep)->Unit(benchmark::kMicrosecond);

}  // namespace
