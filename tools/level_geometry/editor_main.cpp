// level_editor: the command-line editor over the level geometry generators.
//
//   level_editor city [--seed N] [--no-buildings] [--no-lights] [--nav]
//                     [--screenshot FILE [--view EX,EY,EZ,TX,TY,TZ]] [--width W] [--height H]
//       builds the whole city headless, prints its counts and build time;
//       with --screenshot draws it offscreen from a street corner (or from
//       the eye point towards the target point given with --view).
//   level_editor road [--segs N] [--tunnel] [--barriers] [--posts]
//       builds one road section with the component's defaults (plus the
//       options) and prints its counts.
//   level_editor house [--floors N] [--roof flat|horz|vert|block|point]
//       builds one building and prints its counts; its mesh is unwrapped.
//   level_editor atlas DIR
//       writes the road and building atlases as PNG files into DIR.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "content/src/city/city.h"
#include "content/src/city/city_view.h"
#include "engine/core/log.h"
#include "engine/render/render_system.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/game_object.h"
#include "tools/level_geometry/lib/atlas/atlas_images.h"
#include "tools/level_geometry/lib/editor/mesh_unwrapper.h"
#include "tools/level_geometry/lib/house/house_bit.h"
#include "tools/level_geometry/lib/road/mc_road.h"

using namespace engine;

namespace {

int usage() {
    std::fputs(
        "usage: level_editor city [--seed N] [--no-buildings] [--no-lights] [--nav] [--screenshot FILE]\n"
        "                         [--view EX,EY,EZ,TX,TY,TZ]\n"
        "                         [--width W] [--height H]\n"
        "       level_editor road [--segs N] [--tunnel] [--barriers] [--posts]\n"
        "       level_editor house [--floors N] [--roof flat|horz|vert|block|point]\n"
        "       level_editor atlas DIR\n",
        stderr);
    return 2;
}

bool intArg(const std::vector<std::string>& args, size_t& i, int& out) {
    if (i + 1 >= args.size()) return false;
    char* end = nullptr;
    const long v = std::strtol(args[i + 1].c_str(), &end, 10);
    if (!end || *end != '\0') return false;
    out = static_cast<int>(v);
    ++i;
    return true;
}

int runCity(const std::vector<std::string>& args) {
    CityOptions options;
    options.bakeNavigation = false;
    std::string screenshot;
    int width = 1280, height = 720;
    bool view = false;
    Vector3 eye, target;
    for (size_t i = 0; i < args.size(); ++i) {
        int v = 0;
        if (args[i] == "--seed" && intArg(args, i, v)) options.seed = static_cast<uint32_t>(v);
        else if (args[i] == "--no-buildings") options.buildings = false;
        else if (args[i] == "--no-lights") options.streetLights = false;
        else if (args[i] == "--nav") options.bakeNavigation = true;
        else if (args[i] == "--screenshot" && i + 1 < args.size()) screenshot = args[++i];
        else if (args[i] == "--view" && i + 1 < args.size()) {
            float p[6];
            if (std::sscanf(args[++i].c_str(), "%f,%f,%f,%f,%f,%f", &p[0], &p[1], &p[2], &p[3], &p[4], &p[5]) != 6)
                return usage();
            view = true;
            eye = Vector3(p[0], p[1], p[2]);
            target = Vector3(p[3], p[4], p[5]);
        }
        else if (args[i] == "--width" && intArg(args, i, v)) width = v;
        else if (args[i] == "--height" && intArg(args, i, v)) height = v;
        else return usage();
    }
    CityStats stats;
    buildCity(options, &stats);
    std::printf("road sections %d, junctions %d, buildings %d, street lights %d, respawn points %d\n",
                stats.roadSections, stats.junctions, stats.buildings, stats.streetLights, stats.respawnPoints);
    std::printf("triangles %lld, vertices %lld, built in %.3f s\n", stats.triangles, stats.vertices, stats.seconds);
    if (screenshot.empty()) return 0;
    std::string error;
    const bool drawn = view ? renderCityView(screenshot, width, height, eye, target, error)
                            : renderCityCorner(screenshot, width, height, error);
    if (!drawn) {
        std::fprintf(stderr, "level_editor: screenshot not written: %s\n", error.c_str());
        return 1;
    }
    std::printf("screenshot written to %s\n", screenshot.c_str());
    return 0;
}

int runRoad(const std::vector<std::string>& args) {
    GameObject* go = GameObject::create("rd_RoadSection_0");
    auto* road = go->addComponent<VaroZuva::MCRoad>();
    road->reset();
    for (size_t i = 0; i < args.size(); ++i) {
        int v = 0;
        if (args[i] == "--segs" && intArg(args, i, v)) road->lengthSegs = v;
        else if (args[i] == "--tunnel") road->hasTunnel = true;
        else if (args[i] == "--barriers") road->barrierLeft = road->barrierRight = true;
        else if (args[i] == "--posts") road->leftBarrierPosts = road->rightBarrierPosts = true;
        else return usage();
    }
    road->updateAll(false);
    if (!road->lastMesh) {
        std::fprintf(stderr, "level_editor: the section was not built\n");
        return 1;
    }
    level_geometry::unwrapAwaitingRoad(*road);
    std::printf("mesh %s: faces %d, triangles %d, vertices %d, boxes %d, lights %zu\n", road->lastMesh->name.c_str(),
                road->lastNumFaces, road->lastNumTris, road->lastNumVerts, road->numCubes(), road->myLights.size());
    return 0;
}

int runHouse(const std::vector<std::string>& args) {
    using level_geometry::HouseUVs;
    GameObject* go = GameObject::create("House");
    go->addComponent<level_geometry::MeshUnwrapper>();
    auto* house = go->addComponent<level_geometry::HouseBit>();
    for (size_t i = 0; i < args.size(); ++i) {
        int v = 0;
        if (args[i] == "--floors" && intArg(args, i, v)) {
            house->numSegments = v;
        } else if (args[i] == "--roof" && i + 1 < args.size()) {
            const std::string style = args[++i];
            const char* names[] = {"flat", "horz", "vert", "block", "point"};
            bool found = false;
            for (int k = 0; k < 5; ++k)
                if (style == names[k]) {
                    house->roofStyle = static_cast<HouseUVs::roofStyle>(k);
                    found = true;
                }
            if (!found) return usage();
        } else {
            return usage();
        }
    }
    house->updateAll(true);
    std::printf("mesh %s: faces %d, triangles %d, vertices %d, unwrapped %s\n", house->lastMesh->name.c_str(),
                house->lastNumFaces, house->lastNumTris, house->lastNumVerts,
                house->lastMesh->uv2().empty() ? "no" : "yes");
    return 0;
}

int runAtlas(const std::vector<std::string>& args) {
    if (args.size() != 1) return usage();
    const std::filesystem::path dir = args[0];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const int roadSize = RoadUVs::kAtlasSize, houseSize = level_geometry::HouseUVs::kAtlasSize;
    // Texture rows run from the bottom; writePng expects the same.
    if (!writePng(dir / "road_atlas.png", level_geometry::roadAtlasPixels(roadSize), roadSize, roadSize) ||
        !writePng(dir / "house_atlas.png", level_geometry::houseAtlasPixels(houseSize), houseSize, houseSize)) {
        std::fprintf(stderr, "level_editor: could not write into %s\n", dir.string().c_str());
        return 1;
    }
    std::printf("atlases written to %s\n", dir.string().c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    int rc;
    if (command == "city") rc = runCity(args);
    else if (command == "road") rc = runRoad(args);
    else if (command == "house") rc = runHouse(args);
    else if (command == "atlas") rc = runAtlas(args);
    else return usage();
    Engine::resetForTests();
    return rc;
}
