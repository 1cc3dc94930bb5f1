// What a player sees of the packages, zombie guards, minefield and plane:
// the real game drawn offscreen at 640 x 360 in free play, the car put down
// short of each, facing it. Each view is drawn as the game drew it (A), then
// again unstepped with their renderers off (B): the pixels that differ are
// those objects, and they must be a fair part of the picture.
//
// With CITYDRIVE_TEST_SHOTS naming a folder, frame A of each view is written
// there as a PNG for a person to look at.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "content/src/world/package_layout.h"
#include "engine/math/color.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "tests/support/game_harness.h"
#include "vehicles/cam_smooth_follow.h"
#include "vehicles/motorcycle_controller.h"
#include "world/collecty_coin.h"

namespace {

using citydrive_test::GameHarness;
using engine::GameObject;
using engine::Vector3;

struct View {
    std::string shot;
    Vector3 target;
    float yaw;       // the heading the player looks along
    float distance;  // m from the eye to the target, along the ground
    double least;    // part of the picture the objects must cover
    float height = 2.5f;  // m of the eye above the target
};

Vector3 packageOf(const std::string& name) {
    for (CollectyCoin* c : engine::Object::findObjectsOfType<CollectyCoin>(true))
        if (c->myName == name) return c->transform()->position();
    return Vector3(std::numeric_limits<float>::quiet_NaN(), 0, 0);
}

// The heading along the street whose sidewalk a package stands on.
float alongStreet(Vector3 at) {
    const float gz = std::round((at.z - 100.0f) / 200.0f) * 200.0f + 100.0f;
    return std::fabs(std::fabs(at.z - gz) - package_layout::kSidewalk) < 0.01f ? 90.0f : 0.0f;
}

std::vector<View> views() {
    using namespace package_layout;
    const Vector3 plain = packageOf("pkg_0_00");
    return {
        {"packages_plain.png", plain, alongStreet(plain), 7.0f, 0.004},
        {"packages_red.png", packageOf("pkg_2_00"), 90.0f, 8.0f, 0.004},
        {"packages_zombie.png", packageOf("pkg_1_00"), 180.0f, 6.0f, 0.01, 1.5f},
        {"packages_star_plane.png", packageOf("pkg_4_09"), 225.0f, 12.0f, 0.01},
        {"packages_minefield.png", {kStartGate.x, 0.0f, kFenceMinZ + 20.0f}, 0.0f, 40.0f, 0.01, 14.0f},
    };
}

std::vector<engine::Renderer*> packageRenderers() {
    std::vector<engine::Renderer*> out;
    for (const char* root : {"Packages", CollectyCoin::kHolderName})
        if (GameObject* go = GameObject::find(root))
            for (engine::Renderer* r : go->getComponentsInChildren<engine::Renderer>())
                if (r->enabled()) out.push_back(r);
    return out;
}

double changedFraction(GameHarness& game) { return game.shareDrawnBy(packageRenderers()); }

TEST(PackagesView, PackagesAZombieGuardTheMinefieldAndThePlaneAreDrawnWhereTheCarLooks) {
    GameHarness::Settings settings;
    settings.offscreen = true;
    GameHarness game(settings);
    ASSERT_TRUE(game.bootToGarage());
    ASSERT_TRUE(game.startFreePlay());
    Motorcycle_Controller* car = Motorcycle_Controller::playerCar();
    ASSERT_NE(car, nullptr);
    const char* folder = std::getenv("CITYDRIVE_TEST_SHOTS");
    for (const View& v : views()) {
        ASSERT_FALSE(std::isnan(v.target.x)) << v.shot << ": its package is missing";
        // The car well short of it, so it neither reaches nor hides it; the
        // world around the camera comes alive as the car arrives.
        const engine::Quaternion turn = engine::Quaternion::euler(0, v.yaw, 0);
        const Vector3 ahead = turn * Vector3::forward;
        car->transform()->setPositionAndRotation(v.target - ahead * 30.0f + Vector3(0, 0.2f, 0), turn);
        car->body->setVelocity(Vector3::zero);
        CamSmoothFollow::switchCounter = -1.0f;
        CamSmoothFollow::setNewTargetFlag();
        game.frames(40);
        // The eye at a player's height in front of the car, looking at it.
        engine::Transform* eye = CamSmoothFollow::self->transform();
        const Vector3 from = v.target - ahead * v.distance + Vector3(0, v.height, 0);
        eye->setPositionAndRotation(from, engine::Quaternion::lookRotation(v.target + Vector3(0, 0.8f, 0) - from));
        const double fraction = changedFraction(game);
        if (fraction < 0.0) GTEST_SKIP() << "no offscreen drawing here";
        if (folder) {
            std::filesystem::create_directories(folder);
            game.redraw();
            game.screenshot((std::filesystem::path(folder) / v.shot).string());
        }
        EXPECT_GE(fraction, v.least) << v.shot;
    }
}

}  // namespace
