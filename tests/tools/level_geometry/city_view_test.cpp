// The city drawn offscreen from the places where texture faults show first:
// along a straight, over a junction and at the foot of the overpass ramp.
// Every pixel whose ray lands on a lane's asphalt must look like asphalt (or
// its white markings): a tint of the atlas cells beside the lane cell (the
// centre-line yellow, the brick red) means filtering reached past the cell.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include <unistd.h>

#include "content/src/city/city.h"
#include "content/src/city/city_layout.h"
#include "content/src/city/city_view.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "tests/tools/level_geometry/level_geometry_fixture.h"

using namespace engine;
using VaroZuva::MCRoad;

namespace {

constexpr int kWidth = 640, kHeight = 360;

// Distance from p to the section's centre line, measured across the road.
float offsetFromSpine(const MCRoad& road, Vector3 p) {
    float best = 1e9f;
    for (size_t k = 0; k + 1 < road.spineSegs.size(); ++k) {
        const Vector3 a = road.spineSegs[k], b = road.spineSegs[k + 1];
        const Vector3 ab = b - a;
        const float t = std::clamp(Vector3::dot(p - a, ab) / std::max(ab.sqrMagnitude(), 1e-6f), 0.0f, 1.0f);
        best = std::min(best, (p - (a + ab * t)).magnitude());
    }
    return best;
}

// Whether the surface point lies well inside a lane or the junction's asphalt,
// clear of the centre strip, the kerbs and the crossings.
bool onLaneAsphalt(const RaycastHit& hit) {
    using namespace city_layout;
    if (hit.normal.y < 0.95f || !hit.collider) return false;
    GameObject* go = hit.collider->gameObject();
    if (const MCRoad* road = go->getComponent<MCRoad>()) {
        const float off = offsetFromSpine(*road, hit.point);
        return off > kCentreWidth + 0.4f && off < kCarriageHalf - 0.4f;
    }
    if (go->name().rfind("Junction_", 0) == 0) {
        const Vector3 c = go->getComponent<MeshRenderer>()->bounds().center;
        const float inner = kCarriageHalf - 0.4f;
        return std::fabs(hit.point.x - c.x) < inner && std::fabs(hit.point.z - c.z) < inner;
    }
    return false;
}

// Asphalt is grey with a touch of blue and the markings white; a mix with the
// yellow or red cells pulls red well above blue.
bool tinted(Color32 c) { return c.r - c.b > 28 && c.r > 40; }

struct ViewCheck {
    const char* name;
    Vector3 eye, target;
};

class CityViewTest : public lg_test::LevelGeometryTest {};

TEST_F(CityViewTest, LaneAsphaltShowsNoNeighbouringAtlasCell) {
    CityOptions options;
    options.bakeNavigation = false;
    options.buildings = false;  // nothing stands between the camera and the lanes
    options.streetLights = false;
    buildCity(options);
    PhysicsWorld::install();

    const ViewCheck views[] = {
        {"straight", {330, 1.6f, 496.5f}, {480, 0.5f, 496.5f}},
        {"junction", {490, 9, 488}, {500, 0, 500}},
        {"overpass foot", {903, 1.7f, 515}, {900, 3, 640}},
    };
    const auto path = std::filesystem::temp_directory_path() / ("citydrive_city_view_" + std::to_string(::getpid()) + ".png");
    for (const ViewCheck& v : views) {
        SCOPED_TRACE(v.name);
        std::string error;
        if (!renderCityView(path.string(), kWidth, kHeight, v.eye, v.target, error))
            GTEST_SKIP() << "offscreen rendering unavailable: " << error;
        std::vector<Color32> px;
        int w = 0, h = 0;
        ASSERT_TRUE(Engine::findSystem<RenderSystem>()->backend().readScreen(px, w, h));
        ASSERT_EQ(w, kWidth);
        Camera* camera = Camera::main();
        ASSERT_NE(camera, nullptr);
        int lane = 0, bad = 0;
        std::string first;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Ray ray = camera->screenPointToRay({x + 0.5f, y + 0.5f, 0});
                RaycastHit hit;
                if (!Physics::raycast(ray.origin, ray.direction, &hit, 400.0f) || !onLaneAsphalt(hit)) continue;
                ++lane;
                const Color32 c = px[static_cast<size_t>(y * w + x)];
                if (!tinted(c)) continue;
                if (bad++ == 0)
                    first = "(" + std::to_string(x) + "," + std::to_string(y) + ") rgb " + std::to_string(c.r) + " " +
                            std::to_string(c.g) + " " + std::to_string(c.b);
            }
        EXPECT_GT(lane, w * h / 10) << "the lanes fill much of the view";
        EXPECT_EQ(bad, 0) << "tinted lane pixels, the first at " << first;
    }
    std::filesystem::remove(path);
}

}  // namespace
