// The motorbike's rider: seated from the start, his animation values, hands
// and feet on the bike, thrown off by an obstacle ahead above 50 km/h and put
// back after his rest, hidden in the interior view.

#include <gtest/gtest.h>

#include "engine/physics/box_collider.h"
#include "engine/render/renderer.h"
#include "engine/scene/animation.h"
#include "tests/vehicles/bike_fixture.h"
#include "vehicles/bike_animation.h"
#include "vehicles/camera_switch.h"
#include "vehicles/garage_camera.h"

namespace vehicle_test {

namespace {

class BikeRiderTest : public BikeTest {
protected:
    static BikeAnimation* riderOf(BikeControl* bike) { return bike->getComponent<BikeAnimation>(); }
    static Animator* animatorOf(BikeControl* bike) { return riderOf(bike)->animator.get(); }
    static bool ragdollLive(BikeAnimation* rider) {
        auto* rb = rider->playerRoot->gameObject()->getComponent<Rigidbody>();
        bool colliders = false;
        for (Collider* c : rider->playerRoot->gameObject()->getComponentsInChildren<Collider>(true)) colliders |= c->enabled();
        EXPECT_EQ(colliders, rb->enabled()) << "the colliders follow the body";
        return rb->enabled() && !rb->isKinematic();
    }
    // A wall across the way 2 m ahead of the bike's root: the probe from the
    // front wheel reaches 2.08 m.
    static BoxCollider* wallAhead(BikeControl* bike, bool trigger = false) {
        GameObject* wall = GameObject::create(trigger ? "road_strip" : "wall");
        wall->transform()->setPosition(bike->transform()->position() + bike->transform()->forward() * 2.5f + Vector3(0, 1, 0));
        auto* box = wall->addComponent<BoxCollider>();
        box->setSize({6, 2, 1});
        box->setIsTrigger(trigger);
        return box;
    }
    static void rush(BikeControl* bike, float kmh) {
        body(bike)->setVelocity(bike->transform()->forward() * (kmh / 3.6f));
        steps(1);
    }
};

}  // namespace

TEST_F(BikeRiderTest, TheRiderStartsSeatedWithHisHandsOnTheGripsAndHisLeftFootDownAtAStandstill) {
    BikeControl* bike = spawnBike();
    BikeAnimation* rider = riderOf(bike);
    ASSERT_NE(rider, nullptr);
    EXPECT_TRUE(rider->seated());
    EXPECT_EQ(rider->player->parent(), bike->transform());
    EXPECT_FALSE(ragdollLive(rider));
    Animator* animator = animatorOf(bike);
    ASSERT_NE(animator, nullptr);
    EXPECT_TRUE(animator->enabled());
    EXPECT_TRUE(animator->getBool("grounded"));
    EXPECT_NEAR(animator->getFloat("speed"), 0.0f, 0.1f);

    Transform* hand = rider->player->find("Hips/Chest/ArmR/ForearmR/HandR");
    ASSERT_NE(hand, nullptr);
    EXPECT_LT((hand->position() - rider->rightHandObj->position()).magnitude(), 0.01f);
    EXPECT_FLOAT_EQ(animator->getIKPositionWeight(AvatarIKGoal::LeftFoot), 0.0f);

    // Pulling away the left foot comes up to its peg; in reverse it stays
    // down, its weight never below 0.
    ASSERT_TRUE(reach(bike, 15.0f));
    bike->setKey("forward", true, false);
    steps(1);
    EXPECT_NEAR(animator->getIKPositionWeight(AvatarIKGoal::LeftFoot), bike->speed / 30.0f, 0.02f);
    bike->setKey("forward", false, false);
    bike->currentGear = 0;
    bike->shiftDelay = Time::timeSinceLevelLoad() + 10.0f;
    body(bike)->setVelocity(bike->transform()->forward() * -3.0f);
    steps(1);
    EXPECT_LT(rider->speed, 0.0f);
    EXPECT_FLOAT_EQ(animator->getIKPositionWeight(AvatarIKGoal::LeftFoot), 0.0f);
}

TEST_F(BikeRiderTest, AnObstacleAheadThrowsTheRiderOnlyAbove50AndHeIsBackAfterHisRest) {
    // 45 km/h at a wall: he stays on.
    BikeControl* slow = spawnBike({-20, 0, 0});
    wallAhead(slow);
    rush(slow, 45.0f);
    steps(1);
    EXPECT_TRUE(riderOf(slow)->seated());

    // A trigger strip across the road at 70 km/h: nothing there to hit.
    BikeControl* bike = spawnBike({20, 0, 0});
    BoxCollider* strip = wallAhead(bike, true);
    rush(bike, 70.0f);
    steps(1);
    EXPECT_TRUE(riderOf(bike)->seated());
    Object::destroyImmediate(strip->gameObject());

    // A wall at 70 km/h: off he goes, at the bike's speed, ragdoll live.
    bike->transform()->setPosition({20, 0, 0});
    wallAhead(bike);
    rush(bike, 70.0f);
    BikeAnimation* rider = riderOf(bike);
    ASSERT_FALSE(rider->seated());
    EXPECT_TRUE(bike->crash);
    EXPECT_TRUE(ragdollLive(rider));
    EXPECT_FALSE(rider->animator->enabled());
    auto* thrown = rider->playerRoot->gameObject()->getComponent<Rigidbody>();
    EXPECT_GT(thrown->velocity().magnitude(), 15.0f);
    EXPECT_FLOAT_EQ(rider->timer, 5.0f);
    steps(1);
    EXPECT_EQ(body(bike)->centerOfMass(), Vector3::zero) << "no rider, no raised centre of mass";

    // A second hit while he is down does not restart his rest.
    steps(50);
    bike->transform()->setPosition({20, 0, 0});
    rush(bike, 70.0f);
    EXPECT_NEAR(rider->timer, 5.0f - 52 * 0.02f, 0.05f);

    // After 5 s he is back on, as he sat at the start.
    steps(250);
    EXPECT_TRUE(rider->seated());
    EXPECT_FALSE(bike->crash);
    EXPECT_FALSE(ragdollLive(rider));
    EXPECT_TRUE(rider->animator->enabled());
    EXPECT_EQ(rider->player->localPosition(), rider->myPosition);
}

TEST_F(BikeRiderTest, TheGroundedPoseHoldsAFifthOfASecondAfterTakeOffAndTheGarageHoldsHimStill) {
    BikeControl* bike = spawnBike();
    Animator* animator = animatorOf(bike);
    bike->transform()->setPosition({0, 30, 0});
    int frames = 0;
    while (animator->getBool("grounded") && frames < 100) {
        steps(1);
        ++frames;
    }
    // 2 of hold time counted down at 10 a second, after the step that left the ground.
    EXPECT_NEAR(frames, 11, 1);

    // In the garage with its tick gate open (its camera there, no screen up)
    // he sits still whatever the bike does.
    GameObject::create("garage_camera")->addComponent<GarageCamera>();
    GameManager::setPlayerInGarage(true);
    GameManager::setPlayerInGame(false);
    BikeControl* preview = spawnBike({30, 0, 0});
    BikeAnimation* rider = riderOf(preview);
    preview->setKey("right", true, false);
    body(preview)->setVelocity({0, 0, 20});
    preview->transform()->setPosition({30, 20, 0});
    steps(20);
    EXPECT_FLOAT_EQ(rider->speed, 0.0f);
    EXPECT_FLOAT_EQ(rider->steer, 0.0f);
    EXPECT_TRUE(animatorOf(preview)->getBool("grounded"));
}

TEST_F(BikeRiderTest, HiddenInTheInteriorViewAndGoneWithHisBike) {
    auto* views = GameObject::create("camera")->addComponent<CameraSwitch>();
    views->startCamera = 1;
    BikeControl* bike = spawnBike({0, 0, 0});
    BikeAnimation* rider = riderOf(bike);
    auto shown = [rider] {
        int on = 0;
        for (const auto& r : rider->smr) on += r && r->enabled();
        return on;
    };
    ASSERT_FALSE(rider->smr.empty());
    EXPECT_EQ(shown(), static_cast<int>(rider->smr.size()));
    views->curCamID = 0;
    steps(1);
    EXPECT_EQ(shown(), 0);
    views->curCamID = 1;
    steps(1);
    EXPECT_EQ(shown(), static_cast<int>(rider->smr.size()));

    // Thrown off, then the bike is gone: so is he.
    wallAhead(bike);
    rush(bike, 70.0f);
    ASSERT_FALSE(rider->seated());
    Handle<GameObject> thrownRider(rider->player->gameObject());
    Object::destroy(bike->gameObject());
    steps(1);
    EXPECT_FALSE(thrownRider);
}

}  // namespace vehicle_test
