// Bakes the city's navigation mesh when the game is built, so that no start
// (not even the first, with an empty data folder) spends a second in the bake.
// The city is built exactly as the game builds it and its walkable surfaces
// collected the same way, so the game finds the file under the same key.
//
//   navmesh_baker ASSET_DIR    writes ASSET_DIR/navmesh/navmesh-<key>.bin

#include <cstdio>
#include <filesystem>
#include <string>

#include "content/src/city/city.h"
#include "engine/navigation/nav_mesh_builder.h"
#include "engine/navigation/nav_mesh_source.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: navmesh_baker ASSET_DIR\n");
        return 2;
    }
    CityOptions options;
    options.bakeNavigation = false;
    buildCity(options);

    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "navmesh";
    std::string error;
    engine::NavMeshBuildReport report;
    if (!engine::NavMeshBuilder::bakeInto(folder, engine::NavMeshSceneGeometry::collect(), engine::NavMeshBuildSettings{},
                                          error, &report)) {
        std::fprintf(stderr, "navmesh_baker: %s not written: %s\n", report.cacheFile.string().c_str(), error.c_str());
        return 1;
    }
    std::printf("navmesh_baker: %s, %d tiles, %d polygons, %.2f s\n", report.cacheFile.string().c_str(), report.tiles,
                report.polygons, report.seconds);
    return 0;
}
