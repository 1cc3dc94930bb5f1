/*
 * Turns triangle geometry into a navigation mesh, or reads back one made earlier under the same
 * key. The entry points first sanitise the settings and derive the key from the result. bake then
 * prepares the triangles, plans the tile grid, bakes the tiles and adds them one by one to a
 * Detour mesh, falling back to an empty mesh where that cannot be done. buildCached tries the
 * asset folder, then the data folder, then a bake. finish sets up the query and hands the data to
 * a NavMesh, so saving and tile counting come before it.
 */
#include "engine/navigation/nav_mesh_builder.h"

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/navigation/detail/hash.h"
#include "engine/navigation/detail/nav_mesh_cache.h"
#include "engine/navigation/detail/nav_mesh_data.h"
#include "engine/navigation/detail/tile_bake.h"

#include <DetourNavMesh.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

namespace engine {
namespace {

using navdetail::BakedTile;
using navdetail::BakeInput;
using navdetail::BakeLayout;
using navdetail::NavMeshData;

// Raise when the bake itself changes (filters, region partitioning, area
// encoding) so that meshes cached by an older build are baked again.
constexpr std::uint32_t kBakeVersion = 1;

constexpr float kPi = 3.14159265358979f;

// Settings out of range fall back to the default of that field.
NavMeshBuildSettings sanitised(const NavMeshBuildSettings& in) {
    const NavMeshBuildSettings def;
    NavMeshBuildSettings s = in;
    auto check = [](float& v, float dflt, float lo, float hi, const char* name) {
        if (std::isfinite(v) && v >= lo && v <= hi) return;
        Log::warning(std::string("Navigation bake setting out of range, using the default: ") + name);
        v = dflt;
    };
    check(s.agentRadius, def.agentRadius, 0.0f, 100.0f, "agentRadius");
    check(s.agentHeight, def.agentHeight, 0.01f, 100.0f, "agentHeight");
    check(s.agentClimb, def.agentClimb, 0.0f, 100.0f, "agentClimb");
    // The limit stays below 90 degrees so that the cosine prepareInput takes from it is above
    // zero: 89.9 gives about 0.0017.
    check(s.agentSlope, def.agentSlope, 0.0f, 89.9f, "agentSlope");
    check(s.cellSize, def.cellSize, 0.01f, 100.0f, "cellSize");
    check(s.cellHeight, def.cellHeight, 0.01f, 100.0f, "cellHeight");
    check(s.minRegionArea, def.minRegionArea, 0.0f, 1e6f, "minRegionArea");
    check(s.mergeRegionArea, def.mergeRegionArea, 0.0f, 1e6f, "mergeRegionArea");
    check(s.maxEdgeLength, def.maxEdgeLength, 0.0f, 1e4f, "maxEdgeLength");
    check(s.maxEdgeError, def.maxEdgeError, 0.1f, 100.0f, "maxEdgeError");
    check(s.detailSampleCells, def.detailSampleCells, 0.0f, 1000.0f, "detailSampleCells");
    check(s.detailMaxError, def.detailMaxError, 0.0f, 1000.0f, "detailMaxError");
    if (s.tileSize < 16 || s.tileSize > 1024) {
        Log::warning("Navigation bake setting out of range, using the default: tileSize");
        s.tileSize = def.tileSize;
    }
    return s;
}

// Turns the soup into Recast's input: valid triangles only, each tagged with
// its Recast area, walkable when it faces up within the slope limit.
BakeInput prepareInput(const NavMeshGeometry& g, const NavMeshBuildSettings& s, int& skipped) {
    BakeInput in;
    skipped = 0;
    int badAreas = 0;
    const int vertexCount = static_cast<int>(g.vertices.size());
    in.verts.reserve(g.vertices.size() * 3);
    // Every vertex is copied, even one no triangle uses, so that the triangle indices stay valid
    // for the flat array: vertex 2 starts at float 6.
    for (const Vector3& v : g.vertices) in.verts.insert(in.verts.end(), {v.x, v.y, v.z});
    for (int i = 0; i < 3; ++i) {
        // Starting inside out lets the first kept triangle set both bounds. Vertices used by no
        // kept triangle do not widen the box.
        in.bmin[i] = INFINITY;
        in.bmax[i] = -INFINITY;
    }
    // The upward part of a unit normal equals the cosine of the slope. At 45 degrees the threshold
    // is about 0.707, so a 30 degree ramp (0.866) passes and a 60 degree one (0.5) does not.
    const float walkableY = std::cos(s.agentSlope / 180.0f * kPi);
    const int triCount = g.triangleCount();
    for (int t = 0; t < triCount; ++t) {
        const int* idx = &g.triangles[static_cast<size_t>(t) * 3];
        bool ok = true;
        for (int k = 0; k < 3 && ok; ++k) {
            if (idx[k] < 0 || idx[k] >= vertexCount) {
                ok = false;
                break;
            }
            const Vector3& v = g.vertices[static_cast<size_t>(idx[k])];
            ok = std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
        }
        if (!ok) {
            ++skipped;
            continue;
        }
        // The areas list may be shorter than the triangle list; triangles past its end count as
        // walkable.
        int area = static_cast<size_t>(t) < g.areas.size() ? g.areas[static_cast<size_t>(t)] : NavMeshAreas::walkable;
        if (!NavMeshAreas::isValid(area)) {
            ++badAreas;
            area = NavMeshAreas::walkable;
        }
        const Vector3& a = g.vertices[static_cast<size_t>(idx[0])];
        const Vector3& b = g.vertices[static_cast<size_t>(idx[1])];
        const Vector3& c = g.vertices[static_cast<size_t>(idx[2])];
        const Vector3 n = Vector3::cross(b - a, c - a);
        const float len = n.magnitude();
        // A triangle with no area has a zero normal. It gets 0 instead of a division by zero, and
        // as the threshold is above 0 for sanitised settings, it is not walkable.
        float up = len > 0.0f ? n.y / len : 0.0f;
        if (s.twoSidedTriangles) up = std::abs(up);
        const bool walkable = area != NavMeshAreas::notWalkable && up > walkableY;
        // Triangles that are too steep or marked notWalkable still go in, with the null area, so
        // they stay solid obstacles in the bake. tris gets three indices for each entry in areas,
        // and the two must stay in step.
        in.tris.insert(in.tris.end(), {idx[0], idx[1], idx[2]});
        in.areas.push_back(walkable ? navdetail::recastAreaOf(area) : navdetail::kRecastNullArea);
        for (const Vector3* v : {&a, &b, &c}) {
            for (int i = 0; i < 3; ++i) {
                in.bmin[i] = std::min(in.bmin[i], (*v)[i]);
                in.bmax[i] = std::max(in.bmax[i], (*v)[i]);
            }
        }
    }
    if (skipped > 0)
        Log::warning("Navigation geometry has " + std::to_string(skipped) +
                     " bad triangles (index out of range or non-finite vertex); skipped");
    if (badAreas > 0)
        Log::warning("Navigation geometry has " + std::to_string(badAreas) +
                     " triangles with an area id out of range; baked as walkable");
    if (in.tris.empty())
        for (int i = 0; i < 3; ++i) in.bmin[i] = in.bmax[i] = 0.0f;
    // Headroom above the highest surface, so agents standing on it fit in the grid.
    in.bmax[1] += s.agentHeight;
    return in;
}

// Makes a mesh with room for one tile and none added, so that countPolygons gives 0 and the result
// can go through saving and finish like a baked one.
std::unique_ptr<NavMeshData> emptyMesh(const NavMeshBuildSettings& s, const BakeInput& in) {
    auto data = std::make_unique<NavMeshData>();
    data->settings = s;
    std::copy(in.bmin, in.bmin + 3, data->bmin);
    std::copy(in.bmax, in.bmax + 3, data->bmax);
    dtNavMeshParams params{};
    std::copy(in.bmin, in.bmin + 3, params.orig);
    // The tile side is tileSize times cellSize, 64 * 0.25 = 16 metres by default, and at least 1:
    // 16 cells of 0.01 would give 0.16 and become 1.
    params.tileWidth = params.tileHeight = std::max(1.0f, s.tileSize * s.cellSize);
    params.maxTiles = 1;
    params.maxPolys = 1;
    data->mesh = dtAllocNavMesh();
    data->mesh->init(&params);
    return data;
}

int countPolygons(const dtNavMesh& mesh) {
    int n = 0;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        if (tile && tile->header) n += tile->header->polyCount;
    }
    return n;
}

// Returns mesh data on each path: the early exits log why and give emptyMesh instead. Counts go
// into report as the work proceeds, and a tile that fails leaves a hole while the other tiles are
// still added.
std::unique_ptr<NavMeshData> bake(const NavMeshGeometry& geometry, const NavMeshBuildSettings& s,
                                  NavMeshBuildReport& report) {
    BakeInput input = prepareInput(geometry, s, report.skippedTriangles);
    bool anyWalkable = false;
    for (unsigned char a : input.areas) anyWalkable = anyWalkable || a != navdetail::kRecastNullArea;
    if (!anyWalkable) {
        Log::warning("Navigation bake found no walkable geometry; the mesh is empty");
        return emptyMesh(s, input);
    }
    BakeLayout layout;
    std::string error;
    if (!navdetail::planLayout(input, s, layout, error)) {
        Log::error("Navigation bake failed: " + error);
        return emptyMesh(s, input);
    }

    std::vector<BakedTile> tiles = navdetail::bakeTiles(input, s, layout);

    auto data = std::make_unique<NavMeshData>();
    data->settings = s;
    std::copy(input.bmin, input.bmin + 3, data->bmin);
    std::copy(input.bmax, input.bmax + 3, data->bmax);
    dtNavMeshParams params{};
    std::copy(layout.orig, layout.orig + 3, params.orig);
    params.tileWidth = layout.tileWorldSize;
    params.tileHeight = layout.tileWorldSize;
    params.maxTiles = layout.maxTiles;
    params.maxPolys = layout.maxPolysPerTile;
    data->mesh = dtAllocNavMesh();
    // Tile data still belongs to this function here, so a failed setup must free each tile before
    // returning.
    if (!data->mesh || dtStatusFailed(data->mesh->init(&params))) {
        for (auto& t : tiles) navdetail::freeTileData(t);
        Log::error("Navigation bake failed: the mesh could not be set up");
        return emptyMesh(s, input);
    }
    for (auto& t : tiles) {
        if (!t.data) {
            ++report.failedTiles;
            Log::warning("Navigation tile " + std::to_string(t.x) + "," + std::to_string(t.z) +
                         " failed to bake: " + t.error);
            continue;
        }
        // With DT_TILE_FREE_DATA the mesh frees the tile data itself once addTile has succeeded.
        // On failure ownership does not pass, so the data is freed here.
        if (dtStatusFailed(data->mesh->addTile(t.data, t.size, DT_TILE_FREE_DATA, 0, nullptr))) {
            ++report.failedTiles;
            navdetail::freeTileData(t);
            Log::warning("Navigation tile " + std::to_string(t.x) + "," + std::to_string(t.z) + " was rejected");
            continue;
        }
        t.data = nullptr;  // owned by the mesh now
        ++report.tiles;
    }
    return data;
}

// Last step for a mesh headed for the game. Polygons are counted before data is moved into the
// NavMesh, and started comes from the caller so that seconds also covers loading or baking. A
// failed query setup is logged and the mesh is still returned.
std::shared_ptr<NavMesh> finish(std::unique_ptr<NavMeshData> data, NavMeshBuildReport& report,
                                std::chrono::steady_clock::time_point started) {
    if (!data->initQuery()) Log::error("Navigation mesh query could not be set up");
    report.polygons = countPolygons(*data->mesh);
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return std::make_shared<NavMesh>(std::move(data));
}

// A mesh read from a file skips the loop in bake that counts tiles, so buildCached gets the number
// here.
int countTiles(const dtNavMesh& mesh) {
    int tiles = 0;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        if (tile && tile->header) ++tiles;
    }
    return tiles;
}

// Why the build's bake did not serve: the level changed since the build (the
// folder holds bakes of other geometry) or nothing was baked at all.
std::string staleOrMissing(const std::filesystem::path& shipped) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // A folder that cannot be opened sets ec and skips the loop, which leads to the missing-file
    // text. rfind with position 0 tests whether the name starts with the prefix.
    for (fs::directory_iterator it(shipped.parent_path(), ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().rfind("navmesh-", 0) == 0)
            return "the bakes in " + shipped.parent_path().string() + " are of other geometry";
    return "no " + shipped.string();
}

}  // namespace

std::uint64_t NavMeshBuilder::cacheKey(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings) {
    const NavMeshBuildSettings& s = settings;
    navdetail::Fnv1a h;
    h.u64(kBakeVersion);
    h.u64(navdetail::kCacheFormatVersion);
    h.u64(geometry.hash());
    // Values are hashed in a fixed order. Adding, dropping or moving one changes the key, and
    // files saved under the old keys are no longer found. A new setting that shapes the mesh has
    // to be added here, or meshes baked with different values would share a file.
    for (float f : {s.agentRadius, s.agentHeight, s.agentClimb, s.agentSlope, s.cellSize, s.cellHeight,
                    s.minRegionArea, s.mergeRegionArea, s.maxEdgeLength, s.maxEdgeError, s.detailSampleCells,
                    s.detailMaxError})
        h.f32(f);
    h.i32(s.tileSize);
    h.i32(s.twoSidedTriangles ? 1 : 0);
    // threads does not change the result: tiles are baked independently.
    return h.value();
}

std::filesystem::path NavMeshBuilder::cachePath(std::uint64_t key) {
    // Sixteen hex digits with leading zeros: key 255 gives navmesh-00000000000000ff.bin. The name
    // takes 28 characters and a terminator, within the 40 reserved.
    char name[40];
    std::snprintf(name, sizeof(name), "navmesh-%016llx.bin", static_cast<unsigned long long>(key));
    return Paths::dataDir() / "navmesh" / name;
}

std::filesystem::path NavMeshBuilder::bakedPath(std::uint64_t key) {
    const std::filesystem::path assets = Paths::assetDir();
    if (assets.empty()) return {};
    return assets / "navmesh" / cachePath(key).filename();
}

bool NavMeshBuilder::bakeInto(const std::filesystem::path& folder, const NavMeshGeometry& geometry,
                              const NavMeshBuildSettings& settings, std::string& error,
                              NavMeshBuildReport* reportOut) {
    const auto started = std::chrono::steady_clock::now();
    NavMeshBuildReport report;
    const NavMeshBuildSettings s = sanitised(settings);
    // The key is taken from the sanitised settings, so a cellSize of 0, replaced by 0.25, gives
    // the same file as asking for 0.25. buildCached does the same, which is how it finds this
    // file.
    report.key = cacheKey(geometry, s);
    report.cacheFile = folder / cachePath(report.key).filename();
    std::unique_ptr<NavMeshData> data = bake(geometry, s, report);
    const bool saved = navdetail::saveCache(report.cacheFile, report.key, *data, error);
    // The other bakes are removed only after the new file has been saved.
    if (saved) {
        namespace fs = std::filesystem;
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const fs::path& p = it->path();
            if (p != report.cacheFile && p.filename().string().rfind("navmesh-", 0) == 0 && p.extension() == ".bin") {
                // A separate error code, so that one file that cannot be removed does not end the
                // loop through ec.
                std::error_code removeError;
                fs::remove(p, removeError);
            }
        }
    }
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    report.polygons = countPolygons(*data->mesh);
    if (reportOut) *reportOut = report;
    return saved;
}

std::shared_ptr<NavMesh> NavMeshBuilder::build(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings,
                                               NavMeshBuildReport* reportOut) {
    const auto started = std::chrono::steady_clock::now();
    NavMeshBuildReport report;
    const NavMeshBuildSettings s = sanitised(settings);
    // Computed for the report; no mesh file is read or written here, so cacheFile stays empty.
    report.key = cacheKey(geometry, s);
    auto mesh = finish(bake(geometry, s, report), report, started);
    if (reportOut) *reportOut = report;
    return mesh;
}

std::shared_ptr<NavMesh> NavMeshBuilder::buildCached(const NavMeshGeometry& geometry,
                                                     const NavMeshBuildSettings& settings,
                                                     NavMeshBuildReport* reportOut) {
    const auto started = std::chrono::steady_clock::now();
    NavMeshBuildReport report;
    const NavMeshBuildSettings s = sanitised(settings);
    report.key = cacheKey(geometry, s);
    report.cacheFile = cachePath(report.key);
    std::string reason;

    // What the build baked for the game's own levels: read in place, never
    // copied into the data folder.
    const std::filesystem::path shipped = bakedPath(report.key);
    if (!shipped.empty()) {
        auto baked = std::make_unique<NavMeshData>();
        baked->settings = s;
        switch (navdetail::loadCache(shipped, report.key, *baked, reason)) {
            case navdetail::CacheLoad::Loaded: {
                report.fromCache = report.fromAssets = true;
                report.tiles = countTiles(*baked->mesh);
                auto mesh = finish(std::move(baked), report, started);
                if (reportOut) *reportOut = report;
                return mesh;
            }
            case navdetail::CacheLoad::Corrupt:
            case navdetail::CacheLoad::Stale:
                Log::warning("Navigation mesh baked with the game is unusable (" + reason + "): " + shipped.string());
                break;
            case navdetail::CacheLoad::Missing: break;
        }
    }

    // A new object, so nothing left over from a failed load of the asset file can get into this
    // one.
    auto cached = std::make_unique<NavMeshData>();
    cached->settings = s;
    switch (navdetail::loadCache(report.cacheFile, report.key, *cached, reason)) {
        case navdetail::CacheLoad::Loaded: {
            report.fromCache = true;
            report.tiles = countTiles(*cached->mesh);
            auto mesh = finish(std::move(cached), report, started);
            if (reportOut) *reportOut = report;
            return mesh;
        }
        case navdetail::CacheLoad::Corrupt:
            Log::warning("Navigation cache is corrupt (" + reason + "), rebuilding: " + report.cacheFile.string());
            break;
        case navdetail::CacheLoad::Stale:
            Log::warning("Navigation cache is stale (" + reason + "), rebuilding: " + report.cacheFile.string());
            break;
        case navdetail::CacheLoad::Missing: break;
    }

    if (!shipped.empty())
        Log::log("Navigation mesh: none baked with the game for this geometry (" + staleOrMissing(shipped) +
                 "), baking it now");
    std::unique_ptr<NavMeshData> data = bake(geometry, s, report);
    // Saved before finish, which takes the data away. After a failed write the mesh is still
    // returned, but the next run cannot count on finding a file. Pruning waits for a successful
    // save and is given the new file's path.
    if (navdetail::saveCache(report.cacheFile, report.key, *data, reason))
        navdetail::pruneCache(report.cacheFile.parent_path(), report.cacheFile);
    else
        Log::warning("Navigation cache could not be written (" + reason + "): " + report.cacheFile.string());
    auto mesh = finish(std::move(data), report, started);
    if (reportOut) *reportOut = report;
    return mesh;
}

}  // namespace engine
