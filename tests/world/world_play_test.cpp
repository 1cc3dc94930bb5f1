// The world objects in the real game, booted in process: free play, the
// test's autodriver steering the player's car over a boost pad, into a
// fence, through a row of road cones, into a portal and over the lake jump;
// the garage standing the fence up again. Where a run starts somewhere else
// in the city the car is put down on the street short of the object and
// driven the rest of the way.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "content/src/world/world_layout.h"
#include "core/game_manager.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "tests/support/auto_driver.h"
#include "tests/support/game_harness.h"
#include "vehicles/cam_smooth_follow.h"
#include "vehicles/motorcycle_controller.h"
#include "world/c_object_manager.h"
#include "engine/physics/box_collider.h"
#include "world/fence_collider.h"
#include "world/flying_cone.h"
#include "world/puff.h"
#include "world/quick_cone.h"

namespace {

using citydrive_test::AutoDriver;
using citydrive_test::GameHarness;
using citydrive_test::putDown;
using engine::GameObject;
using engine::Vector3;

int activePuffs() { return static_cast<int>(engine::Object::findObjectsOfType<Puff>().size()); }

// The pickets standing on the south verge of the z = 500 street.
std::vector<FenceCollider*> southVerge() {
    std::vector<FenceCollider*> out;
    for (FenceCollider* f : engine::Object::findObjectsOfType<FenceCollider>()) {
        const Vector3 p = f->transform()->position();
        if (!f->isTree && !f->bumbled && std::fabs(p.z - (500.0f - world_layout::kFenceOffset)) < 0.1f) out.push_back(f);
    }
    return out;
}

// The middle picket of five in a row, the first such past x: a car that
// crosses the verge a few metres off its aim still meets the run.
FenceCollider* middleOfARun(float x) {
    const std::vector<FenceCollider*> verge = southVerge();
    auto standsAt = [&](float at) {
        return std::any_of(verge.begin(), verge.end(),
                           [at](FenceCollider* f) { return std::fabs(f->transform()->position().x - at) < 0.1f; });
    };
    FenceCollider* best = nullptr;
    for (FenceCollider* f : verge) {
        const float at = f->transform()->position().x;
        if (at < x || (best && at > best->transform()->position().x)) continue;
        const float l = world_layout::kPicketLength;
        if (standsAt(at - 2 * l) && standsAt(at - l) && standsAt(at + l) && standsAt(at + 2 * l)) best = f;
    }
    return best;
}

bool anyKnockedNear(Vector3 at, float within) {
    for (FenceCollider* f : engine::Object::findObjectsOfType<FenceCollider>())
        if (f->bumbled && Vector3::distance(f->getStartPosition(), at) < within) return true;
    return false;
}

TEST(WorldInPlay, BoostPadFenceGarageConesLaunchPadPortalAndTheLakeJump) {
    GameHarness game;
    ASSERT_TRUE(game.bootToGarage());
    EXPECT_TRUE(game.log().contains("World objects: "));
    ASSERT_TRUE(game.startFreePlay());
    Motorcycle_Controller* car = Motorcycle_Controller::playerCar();
    ASSERT_NE(car, nullptr);
    AutoDriver driver(game);

    // 1. Down the start road and over the boost pad in the inner lane.
    const float fuel = car->boostFuel();
    driver.aimAt({650, 0, 498});
    for (int i = 0; i < 900 && car->boostTime() <= 0.0f; ++i) driver.drive(1);
    ASSERT_GT(car->boostTime(), 0.0f) << "no boost; the car is at " << car->transform()->position().x;
    EXPECT_NEAR(car->transform()->position().x, 582.0f, 6.0f) << "boosted at the pad";
    EXPECT_GE(car->boostFuel(), fuel - 1e-4f) << "an automatic boost";
    EXPECT_EQ(activePuffs(), 4);

    // 2. Into a picket of the fence along the verge ahead, at speed.
    FenceCollider* middle = middleOfARun(car->transform()->position().x + 25.0f);
    ASSERT_NE(middle, nullptr);
    const Vector3 runAt = middle->transform()->position();
    driver.aimAt(runAt + Vector3(0, 0, -3));
    for (int i = 0; i < 400 && !anyKnockedNear(runAt, 12.0f); ++i) driver.drive(1);
    EXPECT_TRUE(anyKnockedNear(runAt, 12.0f))
        << "the car went by at " << car->transform()->position().x << ", " << car->transform()->position().z;
    driver.release();
    game.frames(60);
    FenceCollider* fence = nullptr;
    for (FenceCollider* f : engine::Object::findObjectsOfType<FenceCollider>())
        if (f->bumbled && Vector3::distance(f->getStartPosition(), runAt) < 12.0f) fence = f;
    ASSERT_NE(fence, nullptr);
    const Vector3 fenceAt = fence->getStartPosition();
    EXPECT_GT(engine::Vector3::distance(fence->transform()->position(), fenceAt), 0.2f) << "it fell";

    // 3. The garage stands it up again.
    engine::Handle<FenceCollider> held(fence);
    ASSERT_TRUE(game.click("btn_levelend"));
    ASSERT_TRUE(game.click("btn_confirm"));
    ASSERT_TRUE(game.runUntil([] { return GameManager::playerInGarage(); }, 120));
    ASSERT_TRUE(held);
    EXPECT_FALSE(fence->bumbled);
    EXPECT_LT(engine::Vector3::distance(fence->transform()->position(), fenceAt), 1e-3f);
    game.frames(30);
    ASSERT_TRUE(game.startFreePlay());
    car = Motorcycle_Controller::playerCar();

    // 4. Through a row of road cones closing a lane.
    GameObject* root = GameObject::find("WorldObjects");
    ASSERT_NE(root, nullptr);
    engine::Transform* first = root->transform()->find("road_cone_0");
    engine::Transform* last = root->transform()->find("road_cone_9");
    ASSERT_TRUE(first && last);
    const Vector3 a = first->position(), b = last->position();
    const Vector3 along = (b - a).normalized();
    putDown(car, a - along * 30.0f + Vector3(0, 0.1f, 0), std::atan2(along.x, along.z) * engine::mathf::Rad2Deg);
    game.frames(5);
    driver.aimAt(b + along * 20.0f);
    driver.drive(240);
    EXPECT_FALSE(root->transform()->find("road_cone_0")) << "the first cone was knocked away";
    EXPECT_FALSE(engine::Object::findObjectsOfType<FlyingCone>().empty()) << "and is flying";

    // 5. Over the launch pad in the middle of the z = 500 street's west end:
    // thrown up and down again on the same street, short of the junction.
    putDown(car, {150.0f, 0.1f, 500.0f - world_layout::kBothLanes}, 90.0f, 10.0f);
    driver.aimAt({260, 0, 500.0f - world_layout::kBothLanes});
    for (int i = 0; i < 300 && car->body->velocity().y < 5.0f; ++i) driver.drive(1);
    driver.release();
    ASSERT_GT(car->body->velocity().y, 5.0f) << "not launched; the car is at " << car->transform()->position().x;
    game.frames(20);
    ASSERT_TRUE(game.runUntil([&] { return car->isGrounded(); }, 240));
    EXPECT_GT(car->transform()->position().x, 225.0f);
    EXPECT_LT(car->transform()->position().x, 288.0f) << "the junction at x = 300 begins there";
    EXPECT_NEAR(car->transform()->position().z, 500.0f - world_layout::kBothLanes, 3.0f) << "in its own lanes";

    // 6. Into the ring on the x = 500 street: out on the overpass deck at 18 m/s or more.
    const world_layout::PortalPair& deck = world_layout::kPortals[0];
    putDown(car, deck.start + Vector3(0, 0.1f, -60), deck.startHeading);
    game.frames(5);
    driver.aimAt(deck.start + Vector3(0, 0, 40));
    bool arrived = false;
    for (int i = 0; i < 600 && !arrived; ++i) {
        driver.drive(1);
        arrived = engine::Vector3::distance(car->transform()->position(), deck.exit) < 3.0f;
    }
    ASSERT_TRUE(arrived);
    EXPECT_GE(car->body->velocity().magnitude(), 17.5f);
    driver.release();
    game.frames(60);
    EXPECT_GT(car->transform()->position().y, 6.0f) << "on the deck";
    EXPECT_GT(car->transform()->position().z, deck.exit.z + 10.0f) << "driving on along it";

    // 7. Off the x = 700 street onto the lake jump: over the water onto the far street.
    putDown(car, {705.0f, 0.1f, 200.0f}, 90.0f, 8.0f);
    driver.aimAt({760, 0, 200});
    for (int i = 0; i < 180 && car->body->velocity().y < 10.0f; ++i) driver.drive(1);
    driver.release();
    ASSERT_GT(car->body->velocity().y, 10.0f) << "thrown up at the target";
    float landedX = 0.0f;
    for (int i = 0; i < 600; ++i) {
        game.frame();
        if (car->body->velocity().y > -0.5f && car->isGrounded() && car->transform()->position().x > 730.0f) {
            landedX = car->transform()->position().x;
            break;
        }
    }
    EXPECT_GE(landedX, 880.0f) << "landed at " << car->transform()->position().x << ", " << car->transform()->position().y;
    game.frames(90);
    EXPECT_GT(car->transform()->position().x, 880.0f);
    EXPECT_GT(car->transform()->position().y, -0.3f) << "on dry ground, not in the lake";
}

}  // namespace
