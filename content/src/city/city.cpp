/*
 * Builds the city in one run over a shared context, which carries the options, the seeded random
 * stream, the root object, the areas closed to buildings and the counts from stage to stage. The
 * closed areas are filled in before the first stage, and the navigation bake comes last because it
 * works from the finished scene.
 */
#include "content/src/city/city.h"

#include <chrono>

#include "content/src/city/city_layout.h"
#include "content/src/city/city_parts.h"
#include "content/src/world/package_layout.h"
#include "engine/core/log.h"
#include "engine/navigation/nav_mesh_source.h"
#include "engine/scene/game_object.h"

using namespace engine;
using namespace city_layout;

void buildCity(const CityOptions& options, CityStats* stats) {
    const auto began = std::chrono::steady_clock::now();
    city_detail::CityContext ctx;
    ctx.options = options;
    ctx.random.initState(options.seed);
    ctx.root = GameObject::create("City");

    // Areas no building may take: the inside of the corner bends, the lake
    // with its shore, the tunnel tube's flanks, and the minefield's block.
    const float R = kBendRadius + 15.0f, lo = kGrid.front(), hi = kGrid.back();
    // Each rectangle is min x, min z, max x, max z. buildBuildings drops a whole parcel that
    // isFree refuses, so the list has to be complete before that stage.
    ctx.keepOut = {
        {lo, lo, lo + R, lo + R},
        {hi - R, lo, hi, lo + R},
        {hi - R, hi - R, hi, hi},
        {lo, hi - R, lo + R, hi},
        {kLakeMinX - 20, kLakeMinZ - 20, kLakeMaxX + 20, kLakeMaxZ + 20},
        {kTunnelFromX - 15, kTunnelZ - 28, kTunnelToX + 15, kTunnelZ + 28},
        {package_layout::kFieldBlockMinX, package_layout::kFieldBlockMinZ, package_layout::kFieldBlockMaxX,
         package_layout::kFieldBlockMaxZ},
    };

    city_detail::buildMaterials(ctx);
    if (options.streetLights) ctx.lampPrototype = city_detail::buildLampPrototype(ctx);
    city_detail::buildRoads(ctx);
    city_detail::buildGround(ctx);
    if (options.buildings) city_detail::buildBuildings(ctx);

    if (options.bakeNavigation) {
        NavMeshBuildSettings settings;
        NavMeshBuildReport report;
        NavMeshSceneGeometry::bakeScene(settings, &report);
    }
    // Read after the bake, so a build with navigation counts that time too.
    ctx.stats.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    Log::log("City built: " + std::to_string(ctx.stats.roadSections) + " road sections, " +
             std::to_string(ctx.stats.buildings) + " buildings, " + std::to_string(ctx.stats.triangles) + " triangles");
    if (stats) *stats = ctx.stats;
}
