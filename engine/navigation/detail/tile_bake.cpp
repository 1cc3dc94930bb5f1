/*
 * Plans a grid of square tiles over a triangle soup and turns the tiles into Detour blobs through
 * Recast's voxel steps. planLayout has to run first, because bakeTiles takes the grid, origin and
 * polygon limit from the layout it fills. bakeTiles bins the triangles by tile, then several
 * threads draw job numbers from one atomic counter and write to separate result slots, so they
 * need no lock. A tile with nothing walkable comes back with neither data nor error and is
 * dropped, while a failed one is kept with its message. The blobs are raw dtAlloc memory that the
 * caller must release.
 */
#include "engine/navigation/detail/tile_bake.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>

namespace engine::navdetail {
namespace {

// Detour packs tile, polygon and salt into a 32-bit reference and wants at
// least 10 salt bits, which leaves 22 for tiles and polygons together.
constexpr int kRefBits = 22;
// Caps the grid at 1 << 14 = 16384 tiles, which still leaves 22 - 14 = 8 bits, or 256 polygons,
// for a tile.
constexpr int kMaxTileBits = 14;
constexpr int kMaxTileSize = 1024;
constexpr int kVertsPerPoly = 6;

// Number of bits needed to number v items: 5 gives 3, since 4 < 5 <= 8, while 0 and 1 both give 0.
int ilog2Ceil(unsigned v) {
    int bits = 0;
    while ((1u << bits) < v) ++bits;
    return bits;
}

// Keeps the first error Recast reports so a failed tile can say why.
class BakeContext : public rcContext {
public:
    // Logging has to stay enabled or Recast would not call doLog; just the timers are switched
    // off.
    BakeContext() : rcContext(true) { enableTimer(false); }
    std::string firstError;

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_ERROR && firstError.empty()) firstError.assign(msg, static_cast<size_t>(len));
    }
};

// With these deleters the unique_ptrs in bakeTile release each Recast object through its matching
// free function, also on an early return.
struct HeightfieldDeleter { void operator()(rcHeightfield* p) const { rcFreeHeightField(p); } };
struct CompactDeleter { void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); } };
struct ContourDeleter { void operator()(rcContourSet* p) const { rcFreeContourSet(p); } };
struct PolyMeshDeleter { void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); } };
struct DetailDeleter { void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); } };

rcConfig tileConfig(const NavMeshBuildSettings& s, const BakeInput& input, const BakeLayout& layout, int tx,
                    int tz) {
    rcConfig cfg;
    std::memset(&cfg, 0, sizeof(cfg));
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentSlope;
    // Height and radius round up and climb rounds down, so the mesh does not promise room the
    // agent lacks: with cells 0.2 high, a height of 1.9 becomes 10 cells and a climb of 0.5
    // becomes 2.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / s.cellHeight));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    cfg.maxEdgeLen = static_cast<int>(s.maxEdgeLength / s.cellSize);
    cfg.maxSimplificationError = s.maxEdgeError;
    // Recast counts region sizes in cells, so the area is divided by that of one cell: 2 square
    // units with cells of 0.25 give 2 / 0.0625 = 32.
    cfg.minRegionArea = static_cast<int>(s.minRegionArea / (s.cellSize * s.cellSize));
    cfg.mergeRegionArea = static_cast<int>(s.mergeRegionArea / (s.cellSize * s.cellSize));
    cfg.maxVertsPerPoly = kVertsPerPoly;
    cfg.tileSize = layout.tileSize;
    // The border lets erosion and region growth see past the tile edge, so
    // neighbouring tiles meet along the same seam.
    cfg.borderSize = cfg.walkableRadius + 3;
    // The border lies on both sides: 64 cells with a radius of 2 cells have a border of 5 and a
    // grid 74 cells wide.
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    const float sampleDist = s.detailSampleCells * s.cellSize;
    // A distance of 0 turns off Recast's extra height samples; 6 cells of 0.25 give 1.5 and are
    // kept, 2 cells give 0.5 and become 0.
    cfg.detailSampleDist = sampleDist < 0.9f ? 0.0f : sampleDist;
    cfg.detailSampleMaxError = s.cellHeight * s.detailMaxError;

    // The box must span exactly width and height cells. With 64 cells of 0.25, a border of 5 and
    // tx = 2, x runs from 32 - 1.25 = 30.75 to 48 + 1.25 = 49.25, which is 74 cells.
    cfg.bmin[0] = layout.orig[0] + tx * layout.tileWorldSize - cfg.borderSize * cfg.cs;
    cfg.bmin[1] = input.bmin[1];
    cfg.bmin[2] = layout.orig[2] + tz * layout.tileWorldSize - cfg.borderSize * cfg.cs;
    cfg.bmax[0] = layout.orig[0] + (tx + 1) * layout.tileWorldSize + cfg.borderSize * cfg.cs;
    cfg.bmax[1] = input.bmax[1];
    cfg.bmax[2] = layout.orig[2] + (tz + 1) * layout.tileWorldSize + cfg.borderSize * cfg.cs;
    return cfg;
}

// One per worker thread, reused from tile to tile so the vectors keep their capacity.
struct TileScratch {
    std::vector<int> tris;
    std::vector<unsigned char> areas;
};

BakedTile bakeTile(const BakeInput& input, const std::vector<int>& triangles, const NavMeshBuildSettings& s,
                   const BakeLayout& layout, int tx, int tz, TileScratch& scratch) {
    BakedTile out;
    out.x = tx;
    out.z = tz;
    BakeContext ctx;
    const rcConfig cfg = tileConfig(s, input, layout, tx, tz);

    // Ends the bake with the stage name plus Recast's first error, if it logged one. out.data is
    // null whenever this runs.
    auto fail = [&](const char* stage) {
        out.error = std::string(stage) + (ctx.firstError.empty() ? "" : ": " + ctx.firstError);
        return out;
    };

    scratch.tris.clear();
    scratch.areas.clear();
    for (int t : triangles) {
        // Copies three indices, for t = 5 those at 15 to 17. They still point into the full vertex
        // array, so nothing is renumbered, and areas gains one entry per triangle to stay in step.
        scratch.tris.insert(scratch.tris.end(), input.tris.begin() + t * 3, input.tris.begin() + t * 3 + 3);
        scratch.areas.push_back(input.areas[static_cast<size_t>(t)]);
    }

    std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return fail("heightfield");
    if (!rcRasterizeTriangles(&ctx, input.verts.data(), static_cast<int>(input.verts.size() / 3),
                              scratch.tris.data(), scratch.areas.data(), static_cast<int>(scratch.areas.size()),
                              *solid, cfg.walkableClimb))
        return fail("rasterise");
    // The order counts: this filter can make low obstacles walkable again, and the next two then
    // take away ledges and spans without headroom, so they must see its result.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return fail("compact heightfield");
    // No later step reads the solid heightfield, so its memory goes before the costlier stages.
    solid.reset();
    if (chf->spanCount == 0) return out;
    // Shrinks the walkable area by the agent's radius, so that its centre can follow the mesh
    // edge. This comes before the distance field, which measures what is left and which
    // rcBuildRegions reads.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return fail("erode");
    if (!rcBuildDistanceField(&ctx, *chf)) return fail("distance field");
    if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea))
        return fail("regions");

    std::unique_ptr<rcContourSet, ContourDeleter> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return fail("contours");
    if (cset->nconts == 0) return out;

    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return fail("polygons");
    std::unique_ptr<rcPolyMeshDetail, DetailDeleter> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return fail("detail mesh");
    chf.reset();
    cset.reset();
    if (pmesh->npolys == 0) return out;
    // Detour indexes tile vertices with 16 bits and polygons with the bits
    // the layout left for them; a tile beyond either would alias references.
    if (pmesh->nverts >= 0xffff) return fail("too many vertices in one tile (lower tileSize)");
    if (pmesh->npolys > layout.maxPolysPerTile) return fail("too many polygons in one tile (lower tileSize)");

    // Undoes the + 1 of recastAreaOf and gives each polygon one flag bit for query filters to
    // test: Recast area 4 becomes area 3 with flag 8. The flags are 16 bits wide, so an area must
    // stay below 16 to have a bit.
    for (int i = 0; i < pmesh->npolys; ++i) {
        const unsigned char recastArea = pmesh->areas[i];
        const int area = recastArea == kRecastNullArea || recastArea == RC_WALKABLE_AREA ? 0 : recastArea - 1;
        pmesh->areas[i] = static_cast<unsigned char>(area);
        pmesh->flags[i] = static_cast<unsigned short>(1u << area);
    }

    dtNavMeshCreateParams params;
    std::memset(&params, 0, sizeof(params));
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // Detour takes the agent's sizes in world units, not in the rounded cell counts of cfg.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentClimb;
    params.tileX = tx;
    params.tileY = tz;
    params.tileLayer = 0;
    // Contour building has already cut the border off these bounds, and the vertices are relative
    // to them; cfg.bmin would shift the tile by the border width.
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    if (!dtCreateNavMeshData(&params, &out.data, &out.size)) {
        out.data = nullptr;
        out.size = 0;
        return fail("tile data");
    }
    return out;
}

}  // namespace

// The limit of 8 applies just to the automatic choice. hardware_concurrency may return 0, hence
// the inner max; with 16 cores and 3 jobs the result is 3, and with no jobs it is 1.
int bakeThreadCount(const NavMeshBuildSettings& settings, int jobs) {
    int threads = settings.threads;
    if (threads <= 0) threads = std::min(8, static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    return std::max(1, std::min(threads, jobs));
}

bool planLayout(const BakeInput& input, const NavMeshBuildSettings& settings, BakeLayout& layout,
                std::string& error) {
    // On failure the caller is left with the origin set and the tile fields at zero.
    layout = BakeLayout{};
    layout.orig[0] = input.bmin[0];
    layout.orig[1] = input.bmin[1];
    layout.orig[2] = input.bmin[2];
    const double sizeX = std::max(0.0f, input.bmax[0] - input.bmin[0]);
    const double sizeZ = std::max(0.0f, input.bmax[2] - input.bmin[2]);
    int tileSize = std::clamp(settings.tileSize, 16, kMaxTileSize);
    // Doubles the tile size until the grid fits. For 4096 by 4096 units with cells of 0.25, 64
    // cells give 256 x 256 = 65536 tiles, too many; 128 cells give 128 x 128 = 16384, which just
    // fits. The counts stay in double so that a huge area cannot overflow an int before the test.
    for (;;) {
        const double world = static_cast<double>(tileSize) * settings.cellSize;
        const double tx = std::max(1.0, std::ceil(sizeX / world));
        const double tz = std::max(1.0, std::ceil(sizeZ / world));
        if (tx * tz <= static_cast<double>(1 << kMaxTileBits)) {
            layout.tileSize = tileSize;
            layout.tileWorldSize = static_cast<float>(world);
            layout.tilesX = static_cast<int>(tx);
            layout.tilesZ = static_cast<int>(tz);
            break;
        }
        if (tileSize >= kMaxTileSize) {
            error = "the walkable area is too large for the cell size";
            return false;
        }
        tileSize = std::min(kMaxTileSize, tileSize * 2);
    }
    layout.maxTiles = layout.tilesX * layout.tilesZ;
    const int tileBits = ilog2Ceil(static_cast<unsigned>(layout.maxTiles));
    // Polygons get the bits the tiles leave over, 16 at most: 100 tiles need 7 bits, so 15 remain
    // and a tile may hold 32768 polygons.
    layout.maxPolysPerTile = 1 << std::min(16, kRefBits - tileBits);
    return true;
}

std::vector<BakedTile> bakeTiles(const BakeInput& input, const NavMeshBuildSettings& settings,
                                 const BakeLayout& layout) {
    // Bin the triangles by the tiles their footprint (plus the tile border)
    // touches, so each tile rasterises only what can reach it.
    const int walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / settings.cellSize));
    // Has to equal tileConfig's borderSize in world units; if it were smaller, a tile could miss
    // triangles in its border and its seam might no longer match its neighbour's.
    const float border = static_cast<float>(walkableRadius + 3) * settings.cellSize;
    std::vector<std::vector<int>> bins(static_cast<size_t>(layout.maxTiles));
    const int triCount = input.triangleCount();
    auto tileOf = [&](float v, float orig, int count) {
        // Clamping puts a point on or past the outer edge into the last tile: with 3 tiles of 16,
        // v = 48 gives 3 and becomes 2.
        const int t = static_cast<int>(std::floor((v - orig) / layout.tileWorldSize));
        return std::clamp(t, 0, count - 1);
    };
    for (int t = 0; t < triCount; ++t) {
        float mnx = INFINITY, mxx = -INFINITY, mnz = INFINITY, mxz = -INFINITY;
        for (int k = 0; k < 3; ++k) {
            const float* v = &input.verts[static_cast<size_t>(input.tris[static_cast<size_t>(t * 3 + k)]) * 3];
            mnx = std::min(mnx, v[0]);
            mxx = std::max(mxx, v[0]);
            mnz = std::min(mnz, v[2]);
            mxz = std::max(mxz, v[2]);
        }
        // With tiles of 16 and a border of 1.25, a triangle from x = 14 to 15 reaches 16.25 and so
        // lands in tiles 0 and 1.
        const int x0 = tileOf(mnx - border, layout.orig[0], layout.tilesX);
        const int x1 = tileOf(mxx + border, layout.orig[0], layout.tilesX);
        const int z0 = tileOf(mnz - border, layout.orig[2], layout.tilesZ);
        const int z1 = tileOf(mxz + border, layout.orig[2], layout.tilesZ);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) bins[static_cast<size_t>(z * layout.tilesX + x)].push_back(t);
    }

    std::vector<int> jobs;
    for (int i = 0; i < layout.maxTiles; ++i)
        if (!bins[static_cast<size_t>(i)].empty()) jobs.push_back(i);
    // Sized before the threads start, so slots do not move while they are written, and job order
    // holds whichever thread finishes first.
    std::vector<BakedTile> results(jobs.size());

    std::atomic<size_t> next{0};
    auto worker = [&] {
        TileScratch scratch;
        // fetch_add hands out each job number once; a worker stops when its number is past the
        // end.
        for (size_t j; (j = next.fetch_add(1)) < jobs.size();) {
            const int index = jobs[j];
            // Reverses z * tilesX + x: index 7 in a grid 5 tiles wide is x = 2, z = 1.
            results[j] = bakeTile(input, bins[static_cast<size_t>(index)], settings, layout, index % layout.tilesX,
                                  index / layout.tilesX, scratch);
        }
    };
    const int threads = bakeThreadCount(settings, static_cast<int>(jobs.size()));
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread is a worker too.
    for (int i = 1; i < threads; ++i) {
        // Out of threads is not out of luck: the workers present share the tiles.
        try {
            pool.emplace_back(worker);
        } catch (const std::system_error&) {
            break;
        }
    }
    worker();
    // The threads use this function's locals by reference, so they must end before the results are
    // read or the function returns.
    for (auto& t : pool) t.join();

    std::vector<BakedTile> tiles;
    tiles.reserve(results.size());
    // Moving a BakedTile copies its raw pointer and it has no destructor, so dropping results
    // frees no blob.
    for (auto& r : results)
        if (r.data || !r.error.empty()) tiles.push_back(std::move(r));
    return tiles;
}

// Clearing the pointer makes a second call do nothing.
void freeTileData(BakedTile& tile) {
    if (tile.data) dtFree(tile.data);
    tile.data = nullptr;
    tile.size = 0;
}

}  // namespace engine::navdetail
