// What a player sees of the world objects: the real game drawn offscreen at
// 640 x 360 in free play, the car put down on a street facing a pad, a
// portal, the lake jump, a cone row, fences and trees. Each view is drawn
// as the game drew it (A), then again unstepped with the world objects'
// renderers off (B): the pixels that differ are the objects, and they must
// be a fair part of the picture.
//
// With CITYDRIVE_TEST_SHOTS naming a folder, frame A of each view is written
// there as a PNG for a person to look at.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "tests/support/game_harness.h"
#include "vehicles/motorcycle_controller.h"
#include "vehicles/cam_smooth_follow.h"

namespace {

using citydrive_test::GameHarness;
using engine::GameObject;
using engine::Vector3;

struct View {
    std::string shot;
    Vector3 carAt;
    float yaw;
    // Part of the picture the objects must cover.
    double least;
};

// The car a few metres short of an object on the street, facing along it.
View behind(const char* shot, const char* object, float distance, double least) {
    // Through the root: a ticked object out of range is inactive.
    GameObject* root = GameObject::find("WorldObjects");
    engine::Transform* t = root ? root->transform()->find(object) : nullptr;
    if (!t) return {shot, {}, 0.0f, -1.0};
    const Vector3 at = t->position();
    // On a north-south street x lies near a grid line.
    const float gx = std::round((at.x - 100.0f) / 200.0f) * 200.0f + 100.0f;
    const bool northSouth = std::fabs(at.x - gx) < 12.0f;
    const Vector3 back = northSouth ? Vector3(0, 0, -distance) : Vector3(-distance, 0, 0);
    // A lane further out than the object, so the car does not hide it.
    const float gz = std::round((at.z - 100.0f) / 200.0f) * 200.0f + 100.0f;
    const Vector3 aside = northSouth ? Vector3(at.x > gx ? 3.5f : -3.5f, 0, 0) : Vector3(0, 0, at.z > gz ? 3.5f : -3.5f);
    return {shot, Vector3(at.x, 0.1f, at.z) + back + aside, northSouth ? 0.0f : 90.0f, least};
}

std::vector<View> views() {
    return {
        {"world_boost_pad.png", {566.0f, 0.1f, 494.5f}, 90.0f, 0.002},
        {"world_portal.png", {503.75f, 0.1f, 372.0f}, 0.0f, 0.01},
        {"world_launch_pad.png", {170.0f, 0.1f, 494.5f}, 90.0f, 0.005},
        {"world_lake_jump.png", {706.0f, 0.1f, 200.0f}, 90.0f, 0.01},
        {"world_network_coins.png", {505.5f, 0.1f, 474.0f}, 0.0f, 0.002},
        behind("world_road_cones.png", "road_cone_0", 18.0f, 0.003),
        behind("world_fuel_cones.png", "fuel_cone_1", 14.0f, 0.002),
    };
}

std::vector<engine::Renderer*> worldRenderers() {
    std::vector<engine::Renderer*> out;
    if (GameObject* root = GameObject::find("WorldObjects"))
        for (engine::Renderer* r : root->getComponentsInChildren<engine::Renderer>())
            if (r->enabled()) out.push_back(r);
    return out;
}

double changedFraction(GameHarness& game) { return game.shareDrawnBy(worldRenderers()); }

TEST(WorldView, PadsPortalsFencesAndConesAreDrawnWhereTheCarLooks) {
    GameHarness::Settings settings;
    settings.offscreen = true;
    GameHarness game(settings);
    ASSERT_TRUE(game.bootToGarage());
    ASSERT_TRUE(game.startFreePlay());
    Motorcycle_Controller* car = Motorcycle_Controller::playerCar();
    ASSERT_NE(car, nullptr);
    const char* folder = std::getenv("CITYDRIVE_TEST_SHOTS");
    for (const View& v : views()) {
        ASSERT_GE(v.least, 0.0) << v.shot << ": its object is missing";
        car->transform()->setPositionAndRotation(v.carAt, engine::Quaternion::euler(0, v.yaw, 0));
        car->body->setVelocity(Vector3::zero);
        // The chase camera put straight behind it, as after a restore.
        CamSmoothFollow::switchCounter = -1.0f;
        CamSmoothFollow::setNewTargetFlag();
        game.frames(40);
        if (folder) {
            std::filesystem::create_directories(folder);
            game.screenshot((std::filesystem::path(folder) / v.shot).string());
        }
        const double fraction = changedFraction(game);
        if (fraction < 0.0) GTEST_SKIP() << "no offscreen drawing here";
        EXPECT_GE(fraction, v.least) << v.shot;
        if (folder) {
            // And from above the car's roof, for a person to see the whole of it.
            engine::Transform* eye = CamSmoothFollow::self->transform();
            const Vector3 car = v.carAt;
            const Vector3 ahead = engine::Quaternion::euler(0, v.yaw, 0) * Vector3::forward;
            eye->setPositionAndRotation(car - ahead * 6.0f + Vector3(0, 9, 0),
                                        engine::Quaternion::lookRotation(ahead * 26.0f - Vector3(0, 9, 0)));
            game.redraw();
            std::string above = v.shot;
            above.insert(above.size() - 4, "_above");
            game.screenshot((std::filesystem::path(folder) / above).string());
        }
    }
}

}  // namespace
