#pragma once
// Bakes walkable geometry into a navigation mesh with Recast, tile by tile on
// several threads, and keeps the result in the data folder so the next run
// with the same geometry and settings reads it back instead of baking.
//
// The game's own levels are baked when the game is built, into the asset
// folder (bakeInto); buildCached reads those first, so even a first start
// with an empty data folder does not bake. Geometry the build did not bake
// (a changed level, an editor's) falls back to the data folder and the bake,
// with a log line saying so.

#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_mesh_build_settings.h"
#include "engine/navigation/nav_mesh_geometry.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace engine {

struct NavMeshBuildReport {
    bool fromCache = false;   // read back, from the asset folder or the data folder
    bool fromAssets = false;  // read from the mesh baked with the game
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
    // <asset folder>/navmesh/navmesh-<key in hex>.bin; empty without an asset folder.
    static std::filesystem::path bakedPath(std::uint64_t key);

    // The build's bake: writes the mesh of this geometry and these settings
    // to <folder>/navmesh-<key in hex>.bin and removes the folder's older
    // bakes (they would only be read for geometry the game no longer has).
    // False, with the reason, when the file could not be written.
    static bool bakeInto(const std::filesystem::path& folder, const NavMeshGeometry& geometry,
                         const NavMeshBuildSettings& settings, std::string& error,
                         NavMeshBuildReport* report = nullptr);
};

}  // namespace engine
