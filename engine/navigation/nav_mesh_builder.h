#pragma once
// Bakes walkable geometry into a navigation mesh with Recast, tile by tile on
// several threads, and keeps the result in the data folder so the next run
// with the same geometry and settings reads it back instead of baking.

#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_mesh_build_settings.h"
#include "engine/navigation/nav_mesh_geometry.h"

#include <cstdint>
#include <filesystem>
#include <memory>

namespace engine {

struct NavMeshBuildReport {
    bool fromCache = false;
    int tiles = 0;        // tiles holding polygons
    int failedTiles = 0;  // tiles Recast could not build (logged; left as holes)
    int polygons = 0;
    int skippedTriangles = 0;  // bad indices or non-finite vertices
    double seconds = 0.0;
    std::uint64_t key = 0;
    std::filesystem::path cacheFile;
};

class NavMeshBuilder {
public:
    // Never null: geometry with nothing walkable, or that cannot be baked,
    // gives an empty mesh (every query fails) and a log line. Settings out of
    // range are replaced by their defaults, with a log line.
    static std::shared_ptr<NavMesh> build(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings,
                                          NavMeshBuildReport* report = nullptr);

    // As build, through the cache file for this geometry and these settings.
    // A cache file that is corrupt or was written for other input is logged,
    // ignored and replaced.
    static std::shared_ptr<NavMesh> buildCached(const NavMeshGeometry& geometry,
                                                const NavMeshBuildSettings& settings,
                                                NavMeshBuildReport* report = nullptr);

    // Digest of the geometry, the settings that shape the mesh, and the bake
    // and file format versions.
    static std::uint64_t cacheKey(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings);
    // <data folder>/navmesh/navmesh-<key in hex>.bin
    static std::filesystem::path cachePath(std::uint64_t key);
};

}  // namespace engine
