/*
 * Checks how NavMeshBuilder::buildCached stores a baked mesh on disk and when it reads one back
 * instead of baking. The tests bake small generated geometry into a temporary folder and read
 * NavMeshBuildReport to learn where the mesh came from and which file it concerns. Meshes are
 * compared mainly by the route they give between two fixed points, so a loaded or rebuilt mesh has
 * to behave like a fresh bake. Where messages matter, LogCapture is created after the preparing
 * bakes, so that only the call under test is judged.
 */
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/navigation/detail/hash.h"
#include "engine/navigation/nav_mesh_builder.h"
#include "tests/engine/navigation/nav_test_meshes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <unistd.h>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Isolates the tests from each other and from earlier runs: the folder is wiped before and after,
// and the asset folder found at the start is put back at the end.
class NavMeshCache : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel runs apart and the test name keeps tests of one process
        // apart. The folder is removed but not created here, so the code under test must create
        // what it needs.
        dir_ = fs::temp_directory_path() /
               ("citydrive-navcache-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        Paths::setDataDir(dir_);
        // Must be read before the next line overwrites it, because TearDown restores this value.
        previousAssets_ = Paths::assetDir();
        Paths::setAssetDir({});
    }
    void TearDown() override {
        Paths::setAssetDir(previousAssets_);
        fs::remove_all(dir_);
    }

    static std::vector<char> readAll(const fs::path& p) {
        // A file that cannot be opened gives an empty vector, not an error, so callers that need
        // content check the size themselves.
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void writeAll(const fs::path& p, const std::vector<char>& bytes) {
        // Truncation matters when the new bytes are shorter than the old file, otherwise the old
        // tail would survive. The stream closes on return, so the bytes are flushed before the
        // next buildCached call opens the file.
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // Makes altered bytes pass the checksum again: the FNV-1a sum of everything from byte 80 on
    // goes into bytes 72 to 79, the end of the header. The buffer must hold at least 80 bytes, or
    // the unsigned length wraps round.
    static void resum(std::vector<char>& b) {
        navdetail::Fnv1a sum;
        sum.bytes(b.data() + 80, b.size() - 80);
        const std::uint64_t v = sum.value();
        std::memcpy(b.data() + 72, &v, sizeof(v));
    }
    // The path across the corridor, as a fingerprint of the mesh.
    static std::vector<Vector3> route(const NavMesh& mesh) {
        NavMeshPath path;
        // The end points lie in different squares, so the route depends on the tiles in between.
        // EXPECT is used because ASSERT cannot be used in a function that returns a value.
        mesh.calculatePath({5, 0, 3}, {55, 0, 17}, NavMeshAreas::allAreas, path);
        EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
        return path.corners;
    }

    fs::path dir_;
    fs::path previousAssets_;
};

TEST_F(NavMeshCache, SecondBakeReadsTheCacheAndGivesTheSameMesh) {
    const NavMeshGeometry g = navtest::twoSquares();
    NavMeshBuildReport first, second;
    auto baked = NavMeshBuilder::buildCached(g, navtest::testSettings(), &first);
    EXPECT_FALSE(first.fromCache);
    EXPECT_TRUE(fs::exists(first.cacheFile));
    EXPECT_EQ(first.cacheFile.parent_path().parent_path(), dir_);

    // Started after the first bake, so the final check covers the cached load alone: a normal
    // cache hit must log nothing.
    LogCapture log;
    auto loaded = NavMeshBuilder::buildCached(g, navtest::testSettings(), &second);
    EXPECT_TRUE(second.fromCache);
    EXPECT_EQ(second.cacheFile, first.cacheFile);
    EXPECT_EQ(second.tiles, first.tiles);
    EXPECT_EQ(loaded->polygonCount(), baked->polygonCount());
    EXPECT_EQ(route(*loaded), route(*baked));
    EXPECT_EQ(loaded->boundsMin(), baked->boundsMin());
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(NavMeshCache, KeyFollowsGeometryAndSettings) {
    const NavMeshGeometry g = navtest::twoSquares();
    NavMeshGeometry moved = g;
    // One vertex moved by a centimetre must be enough to change the key, or an edited level would
    // be given its old mesh.
    moved.vertices[0].y += 0.01f;
    NavMeshGeometry otherArea = g;
    otherArea.areas[0] = 2;
    NavMeshBuildSettings wider = navtest::testSettings();
    wider.agentRadius = 1.0f;
    const auto key = NavMeshBuilder::cacheKey(g, navtest::testSettings());
    EXPECT_EQ(key, NavMeshBuilder::cacheKey(navtest::twoSquares(), navtest::testSettings()));
    EXPECT_NE(key, NavMeshBuilder::cacheKey(moved, navtest::testSettings()));
    EXPECT_NE(key, NavMeshBuilder::cacheKey(otherArea, navtest::testSettings()));
    EXPECT_NE(key, NavMeshBuilder::cacheKey(g, wider));

    NavMeshBuildReport report;
    NavMeshBuilder::buildCached(g, navtest::testSettings(), &report);
    // Reuses the report, so the check below concerns the moved geometry. The first call left a
    // cache file that a key blind to the change would have found.
    NavMeshBuilder::buildCached(moved, navtest::testSettings(), &report);
    EXPECT_FALSE(report.fromCache);  // changed geometry is baked, not read back
}

TEST_F(NavMeshCache, DamagedOrForeignCacheIsLoggedIgnoredAndRebuilt) {
    const NavMeshGeometry g = navtest::twoSquares();
    NavMeshBuildReport report;
    const auto expected = route(*NavMeshBuilder::buildCached(g, navtest::testSettings(), &report));
    const fs::path file = report.cacheFile;
    const std::vector<char> good = readAll(file);
    // The cases below cut and patch at fixed offsets, the highest being byte 108, so a shorter
    // file has to stop the test here.
    ASSERT_GT(good.size(), 200u);

    // A cache written for other geometry, placed under this key's name.
    NavMeshGeometry other;
    other.addRectangle(0, 0, 30, 30, 0);
    NavMeshBuildReport otherReport;
    NavMeshBuilder::buildCached(other, navtest::testSettings(), &otherReport);
    const std::vector<char> foreign = readAll(otherReport.cacheFile);

    // The damage is a function run inside the loop, and logged is a part of the message that the
    // load must write.
    struct Case {
        const char* name;
        std::function<std::vector<char>()> damage;
        const char* logged;
    };
    // Corrupt and stale are told apart. The flipped byte is in the middle of a file of over 200
    // bytes, so at offset 100 or later, inside the summed range that starts at 80. The foreign
    // file is intact and has the right name, so its content has to give it away. The format case
    // changes only bytes 4 and 5, which the checksum does not cover.
    const Case cases[] = {
        {"payload byte flipped", [&] { auto b = good; b[b.size() / 2] ^= 0x5a; return b; },
         "Navigation cache is corrupt"},
        {"truncated", [&] { return std::vector<char>(good.begin(), good.begin() + good.size() / 3); },
         "Navigation cache is corrupt"},
        {"header only", [&] { return std::vector<char>(good.begin(), good.begin() + 20); },
         "Navigation cache is corrupt"},
        {"not a cache", [&] { return std::vector<char>(good.size(), 'x'); }, "Navigation cache is corrupt"},
        {"empty", [&] { return std::vector<char>(); }, "Navigation cache is corrupt"},
        // Checksum made to match, but the first tile claims one polygon more
        // than its blob holds (file header 80 bytes, tile size 4, then the
        // tile's polygon count 24 bytes into its own header).
        {"tile counts lie", [&] { auto b = good; b[80 + 4 + 24] += 1; resum(b); return b; },
         "Navigation cache is corrupt (bad tile 0)"},
        {"other geometry", [&] { return foreign; }, "Navigation cache is stale"},
        {"older format", [&] { auto b = good; b[4] = 0; b[5] = 0; return b; }, "Navigation cache is stale"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass overwrites the file that the previous pass left repaired, so the cases do not
        // build on each other.
        writeAll(file, c.damage());
        LogCapture log;
        auto mesh = NavMeshBuilder::buildCached(g, navtest::testSettings(), &report);
        EXPECT_FALSE(report.fromCache);
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_TRUE(log.contains(file.string()));
        EXPECT_EQ(route(*mesh), expected);
        // The rebuilt mesh replaced the bad file.
        EXPECT_EQ(readAll(file), good);
        // A second call proves that the rewritten file is accepted on reading, not merely equal in
        // bytes.
        NavMeshBuilder::buildCached(g, navtest::testSettings(), &report);
        EXPECT_TRUE(report.fromCache);
    }
}

TEST_F(NavMeshCache, OnlyTheNewestFilesAreKept) {
    NavMeshBuildReport report;
    fs::path first;
    for (int i = 0; i < 10; ++i) {
        NavMeshGeometry g;
        // Widths from 10 to 19 give ten different geometries and so ten cache files, two more than
        // are kept.
        g.addRectangle(0, 0, 10.0f + i, 10, 0);
        NavMeshBuilder::buildCached(g, navtest::testSettings(), &report);
        if (i == 0) first = report.cacheFile;
        // Bakes this small can finish close together, so explicit times one second apart make the
        // order of age certain. File 0 gets no offset and is the oldest.
        fs::last_write_time(report.cacheFile, fs::file_time_type::clock::now() + std::chrono::seconds(i));
    }
    int files = 0;
    for (const auto& e : fs::directory_iterator(report.cacheFile.parent_path())) files += e.path().extension() == ".bin";
    EXPECT_EQ(files, 8);
    EXPECT_TRUE(fs::exists(report.cacheFile));
    EXPECT_FALSE(fs::exists(first));
}

TEST_F(NavMeshCache, UnwritableCacheIsLoggedAndTheMeshStillWorks) {
    // A file where the cache folder should be.
    fs::create_directories(dir_);
    // The temporary stream closes at the end of the statement, leaving a plain file named navmesh.
    // A directory cannot be created over it, even by a user whom permission bits would not stop.
    std::ofstream(dir_ / "navmesh") << "in the way";
    LogCapture log;
    NavMeshBuildReport report;
    auto mesh = NavMeshBuilder::buildCached(navtest::twoSquares(), navtest::testSettings(), &report);
    EXPECT_TRUE(log.contains("Navigation cache could not be written"));
    EXPECT_FALSE(route(*mesh).empty());
}

TEST_F(NavMeshCache, MeshBakedWithTheGameIsReadInPlaceAndItsAbsenceIsLogged) {
    const NavMeshGeometry g = navtest::twoSquares();
    const fs::path assets = dir_ / "assets";
    // Data and assets become siblings under dir_, so the cases below can wipe one without the
    // other and TearDown still removes both.
    Paths::setDataDir(dir_ / "data");
    Paths::setAssetDir(assets);
    std::string error;
    NavMeshBuildReport baked;
    ASSERT_TRUE(NavMeshBuilder::bakeInto(assets / "navmesh", g, navtest::testSettings(), error, &baked)) << error;
    EXPECT_EQ(baked.cacheFile, NavMeshBuilder::bakedPath(baked.key));
    // Baked without any cache, so the expected route does not depend on the files being tested.
    const auto expected = route(*NavMeshBuilder::build(g, navtest::testSettings()));

    {
        LogCapture log;
        NavMeshBuildReport report;
        auto mesh = NavMeshBuilder::buildCached(g, navtest::testSettings(), &report);
        EXPECT_TRUE(report.fromAssets);
        EXPECT_EQ(report.tiles, baked.tiles);
        EXPECT_EQ(route(*mesh), expected);
        // The report's cacheFile is the place in the data folder, not the asset file that was
        // read, so nothing may exist there.
        EXPECT_FALSE(fs::exists(report.cacheFile)) << "the build's bake is read in place";
        EXPECT_TRUE(log.lines().empty());
    }

    // A rebake for changed geometry replaces the old file: a level the game
    // no longer has is no reason to keep its mesh.
    NavMeshGeometry changed;
    changed.addRectangle(0, 0, 30, 30, 0);
    NavMeshBuildReport changedBake;
    ASSERT_TRUE(NavMeshBuilder::bakeInto(assets / "navmesh", changed, navtest::testSettings(), error, &changedBake));
    EXPECT_FALSE(fs::exists(baked.cacheFile));

    struct Case {
        const char* name;
        std::function<void()> prepare;
        const char* logged;
    };
    // The order matters. The first case relies on the bake of the changed geometry still lying in
    // the assets, the second deletes that folder, and the third recreates it with 300 junk bytes
    // under the name that belongs to g.
    const Case cases[] = {
        {"baked for other geometry", [] {}, "are of other geometry"},
        {"nothing baked", [&] { fs::remove_all(assets / "navmesh"); }, "no "},
        {"damaged",
         [&] {
             fs::create_directories(baked.cacheFile.parent_path());
             writeAll(baked.cacheFile, std::vector<char>(300, 'x'));
         },
         "Navigation mesh baked with the game is unusable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the fallback bake of the previous case would be read back and fromCache
        // would be true.
        fs::remove_all(dir_ / "data");
        c.prepare();
        LogCapture log;
        NavMeshBuildReport report;
        auto mesh = NavMeshBuilder::buildCached(g, navtest::testSettings(), &report);
        EXPECT_FALSE(report.fromCache);
        EXPECT_TRUE(log.contains("none baked with the game for this geometry"));
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_EQ(route(*mesh), expected);
        // The fallback bake still lands in the data folder for the next start.
        NavMeshBuilder::buildCached(g, navtest::testSettings(), &report);
        EXPECT_TRUE(report.fromCache);
        EXPECT_FALSE(report.fromAssets);
    }
}

}  // namespace
