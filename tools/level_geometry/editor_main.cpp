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
//
// A size or count out of range (a screenshot under 16 or over 8192 pixels, a
// section of more than 1000 segments, a building of more than 200 floors) is
// refused with one line saying why, and exit status 2, as a bad option is.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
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

// Refuses a bad argument with one line on stderr; the exit status for it.
int refuse(const std::string& reason) {
    std::fprintf(stderr, "level_editor: %s\n", reason.c_str());
    return 2;
}

// The whole number after the flag at args[i], within [lo, hi]. Empty (with
// the reason in `reason`) when it is missing, not a number or out of range.
std::optional<long long> number(const std::vector<std::string>& args, size_t& i, long long lo, long long hi,
                                std::string& reason) {
    const std::string flag = args[i];
    if (i + 1 >= args.size()) {
        reason = flag + " needs a number";
        return std::nullopt;
    }
    const std::string& text = args[++i];
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || !end || *end != '\0' || errno == ERANGE || v < lo || v > hi) {
        reason = flag + " must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                 ", not \"" + text + "\"";
        return std::nullopt;
    }
    return v;
}

// Screenshot sizes an offscreen frame can have.
constexpr long long kMinPixels = 16, kMaxPixels = 8192;

int runCity(const std::vector<std::string>& args) {
    CityOptions options;
    options.bakeNavigation = false;
    std::string screenshot;
    int width = 1280, height = 720;
    bool view = false;
    Vector3 eye, target;
    std::string reason;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--seed") {
            const auto v = number(args, i, 0, 0xffffffffLL, reason);
            if (!v) return refuse(reason);
            options.seed = static_cast<uint32_t>(*v);
        } else if (args[i] == "--width" || args[i] == "--height") {
            const bool isWidth = args[i] == "--width";
            const auto v = number(args, i, kMinPixels, kMaxPixels, reason);
            if (!v) return refuse(reason);
            (isWidth ? width : height) = static_cast<int>(*v);
        } else if (args[i] == "--no-buildings") {
            options.buildings = false;
        } else if (args[i] == "--no-lights") {
            options.streetLights = false;
        } else if (args[i] == "--nav") {
            options.bakeNavigation = true;
        } else if (args[i] == "--screenshot" && i + 1 < args.size()) {
            screenshot = args[++i];
        } else if (args[i] == "--view" && i + 1 < args.size()) {
            float p[6];
            char tail = 0;
            const std::string& text = args[++i];
            if (std::sscanf(text.c_str(), "%f,%f,%f,%f,%f,%f%c", &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &tail) != 6 ||
                !std::all_of(p, p + 6, [](float x) { return std::isfinite(x); }))
                return refuse("--view must be six numbers EX,EY,EZ,TX,TY,TZ, not \"" + text + "\"");
            eye = Vector3(p[0], p[1], p[2]);
            target = Vector3(p[3], p[4], p[5]);
            if ((target - eye).magnitude() < 1e-3f) return refuse("--view needs a target apart from the eye");
            view = true;
        } else {
            return usage();
        }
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
    std::string reason;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--segs") {
            // Each segment is a ring of quads; past a thousand the section takes minutes.
            const auto v = number(args, i, 1, 1000, reason);
            if (!v) return refuse(reason);
            road->lengthSegs = static_cast<int>(*v);
        }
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
    std::string reason;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--floors") {
            const auto v = number(args, i, 1, 200, reason);
            if (!v) return refuse(reason);
            house->numSegments = static_cast<int>(*v);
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
