// Boost pads, fuel cones, launch pads, portals, network coins and debris:
// what each does to the player's car, and that nobody else sets them off.

#include <cmath>

#include "content/src/vehicles/car_template.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "tests/world/world_fixture.h"
#include "world/c_destroy.h"
#include "world/c_flipper.h"
#include "world/c_ground_boost.h"
#include "world/c_network_coin.h"
#include "world/c_portal.h"
#include "world/mission_manager.h"
#include "world/puff.h"

namespace world_test {
namespace {

// The player's car on a flat ground round (300, 300), the camera a little
// behind it; the objects stand in the camera's cell.
class PadTest : public WorldTest {
protected:
    const Vector3 spot{300, 0, 300};

    // The player starts 40 m short of spot, clear of what the tests place there. The assertion
    // makes sure that this car is the one that counts as the player's, since the tests tell it
    // apart from traffic.
    void SetUp() override {
        WorldTest::SetUp();
        car_template::buildFlatTestGround(600.0f)->transform()->setPosition({300, -0.5f, 300});
        look(spot + Vector3(0, 3, -15));
        player = spawnCar("car_1", spot + Vector3(0, 0.1f, -40));
        ASSERT_EQ(Motorcycle_Controller::playerCar(), player);
    }

    // The car put down at `at`, moving at `velocity`, and one step run.
    static void putCar(Motorcycle_Controller* car, Vector3 at, Vector3 velocity = Vector3::zero, float yaw = 0.0f) {
        // Nothing is stepped in here; callers run their own steps after placing what they need.
        // Both velocities are replaced so that no motion or spin is carried over from the last
        // placing.
        car->transform()->setPositionAndRotation(at, Quaternion::euler(0, yaw, 0));
        car->body->setVelocity(velocity);
        car->body->setAngularVelocity(Vector3::zero);
    }

    static GameObject* triggerObject(const std::string& name, Vector3 at, Vector3 size, float yaw = 0.0f,
                                     float pitch = 0.0f) {
        GameObject* go = GameObject::create(name);
        go->transform()->setPositionAndRotation(at, Quaternion::euler(pitch, yaw, 0));
        auto* box = go->addComponent<BoxCollider>();
        // The box stands on the object's origin instead of round it: a height of 1.5 puts the
        // centre at 0.75 and the box from 0 to 1.5. As a trigger it lets cars through.
        box->setCenter({0, size.y * 0.5f, 0});
        box->setSize(size);
        box->setIsTrigger(true);
        return go;
    }

    static int puffs() { return static_cast<int>(Object::findObjectsOfType<Puff>().size()); }

    Motorcycle_Controller* player = nullptr;
};

TEST_F(PadTest, ABoostPadGivesThePlayerOneAutomaticBoostWithPuffsAndLeavesTrafficAlone) {
    auto* pad = triggerObject("pad", spot, {3, 1.5f, 4})->addComponent<CGroundBoost>();
    Motorcycle_Controller* traffic = spawnCar("car_2", spot + Vector3(20, 0.1f, -40), 0.0f, true);
    ASSERT_EQ(Motorcycle_Controller::playerCar(), player);
    steps(1);

    putCar(traffic, spot + Vector3(0, 0.1f, 0));
    steps(3);
    EXPECT_EQ(pad->m_state(), CObject::PickupState::state_ready) << "traffic does not fire it";
    EXPECT_EQ(traffic->boostTime(), 0.0f);
    EXPECT_EQ(puffs(), 0);
    // Traffic is moved off before the player's turn, so the puffs counted below can only come from
    // the player's car.
    putCar(traffic, spot + Vector3(30, 0.1f, 0));
    steps(2);

    const float fuel = player->boostFuel();
    putCar(player, spot + Vector3(0, 0.1f, 0));
    steps(1);
    EXPECT_GT(player->boostTime(), 0.0f);
    EXPECT_EQ(player->boostFuel(), fuel) << "an automatic boost spends no fuel";
    EXPECT_EQ(puffs(), 4);
    // The pad is ready again while the car still stands on it, so the unchanged puff count shows
    // that it takes a new entry, not just a ready pad, to fire.
    steps(4);
    EXPECT_EQ(pad->m_state(), CObject::PickupState::state_ready) << "re-armed 0.05 s later in its tick";
    EXPECT_EQ(puffs(), 4) << "standing on it is one boost";
}

TEST_F(PadTest, AFuelConeTopsUpToAFullTankOnlyNearTheViewpoint) {
    // expected is the fuel after one pass: 0.9 + 0.24 = 1.14 is cut to 1, 0.3 + 0.24 = 0.54 fits
    // in the tank, and with the camera 45 m away the same 0.3 stays as it was.
    const struct {
        const char* what;
        float fuel;
        float cameraDistance;
        float expected;
    } cases[] = {
        {"0.9 plus 0.24 stops at a full tank", 0.9f, 15.0f, 1.0f},
        {"a low tank gains 0.24", 0.3f, 15.0f, 0.54f},
        {"45 m from the viewpoint: nothing", 0.3f, 45.0f, 0.3f},
    };
    for (const auto& c : cases) {
        auto* cone = triggerObject("fuel", spot + Vector3(0, 0.6f, 0), {1.6f, 1.6f, 1.6f})->addComponent<CGroundBoost>();
        cone->isCone = true;
        cone->m_spins = true;
        look(spot + Vector3(0, 0, -c.cameraDistance));
        putCar(player, spot + Vector3(0, 0.1f, -30));
        player->setBoostFuel(c.fuel);
        steps(2);
        putCar(player, spot + Vector3(0, 0.1f, 0));
        steps(2);
        EXPECT_NEAR(player->boostFuel(), c.expected, 1e-5f) << c.what;
        // The car leaves before the cone is destroyed, so that the next round's cone does not
        // appear round it and its next arrival is a fresh entry.
        putCar(player, spot + Vector3(0, 0.1f, -30));
        Object::destroyImmediate(cone->gameObject());
        steps(1);
    }
}

TEST_F(PadTest, ALaunchPadThrowsOnlyThePlayersCarAtItsSpeed) {
    // A pad pitched 20 degrees up, heading +x; the car off its centre line.
    GameObject* go = triggerObject("launch", spot, {6, 1.4f, 4}, 90.0f, -20.0f);
    auto* pad = go->addComponent<CFlipper>();
    pad->forcedExitSpeed = 26.0f;
    pad->fixVehiclePosition = true;
    Motorcycle_Controller* traffic = spawnCar("car_2", spot + Vector3(20, 0.1f, -40), 0.0f, true);
    steps(1);

    putCar(traffic, spot + Vector3(0.5f, 0.3f, 0), Vector3::zero, 90.0f);
    const Vector3 playerAt = player->transform()->position();
    steps(2);
    EXPECT_EQ(pad->state, CFlipper::CollectableState::state_ready) << "a traffic car leaves it armed";
    EXPECT_LT((player->transform()->position() - playerAt).magnitude(), 0.5f) << "and the player where they are";
    putCar(traffic, spot + Vector3(0, 0.1f, 60));

    // The box is 6 m wide and its width lies along z after the turn, so it reaches 3 m to either
    // side and still catches a car 1.5 m off the centre line. The car comes in at 5 m/s, so a
    // speed above 20 afterwards has to be the pad's doing.
    putCar(player, spot + Vector3(0.6f, 0.3f, 1.5f), Vector3(5, 0, 0), 90.0f);
    steps(1);
    ASSERT_EQ(pad->state, CFlipper::CollectableState::state_regenerating);
    const Vector3 v = pad->vector_from_angle;
    // Yaw 90 turns the pad to +x and the pitch lifts it, so the unit direction is (cos 20, sin 20,
    // 0), about (0.94, 0.34, 0).
    EXPECT_NEAR(v.y, std::sin(20.0f * mathf::Deg2Rad), 1e-3f);
    EXPECT_NEAR(v.x, std::cos(20.0f * mathf::Deg2Rad), 1e-3f);
    EXPECT_NEAR(player->transform()->position().z, spot.z, 0.05f) << "put on the pad's centre line";
    EXPECT_GT(player->body->velocity().magnitude(), 20.0f);

    // The pad slides forward while fired and is back and armed a second later.
    steps(10);
    EXPECT_GT(pad->extensionDistance, 1.5f);
    EXPECT_GT(Vector3::distance(go->transform()->position(), spot), 1.5f);
    steps(50);
    EXPECT_EQ(pad->state, CFlipper::CollectableState::state_ready);
    EXPECT_LT(Vector3::distance(go->transform()->position(), spot), 1e-3f);
}

TEST_F(PadTest, ALaunchAtATargetStraightAboveGoesStraightUpAndABadSpeedDoesNothing) {
    GameObject* go = triggerObject("launch", spot, {6, 1.4f, 4});
    auto* pad = go->addComponent<CFlipper>();
    pad->forcedExitSpeed = 30.0f;
    const Vector3 at = spot + Vector3(0, 0.3f, 1.0f);
    GameObject* target = GameObject::create("target");
    // With the target right above the car there is next to no horizontal part to take a heading
    // from. The pad itself is level, so an upward launch can only come from the target.
    target->transform()->setPosition(at + Vector3(0, 80, 0));
    pad->targetObject = target;
    steps(1);
    putCar(player, at);
    steps(1);
    EXPECT_NEAR(pad->vector_from_angle.y, 1.0f, 1e-4f);
    steps(1);
    EXPECT_GT(player->body->velocity().y, 25.0f);
    EXPECT_LT(std::hypot(player->body->velocity().x, player->body->velocity().z), 1.0f);

    LogCapture log;
    // NaN needs a turn of its own beside 0: comparisons such as speed <= 0 are false for it, so a
    // plain range check would let it through into the car's velocity.
    for (float speed : {0.0f, std::numeric_limits<float>::quiet_NaN()}) {
        GameObject* other = triggerObject("dead_pad", spot + Vector3(40, 0, 0), {6, 1.4f, 4});
        auto* dead = other->addComponent<CFlipper>();
        dead->forcedExitSpeed = speed;
        steps(1);
        // Each pass first puts the car 10 m short, outside the 4 m long box, so that the second
        // placing is an entry. Two pads with two passes each make four entries, which must log
        // only two messages.
        for (int i = 0; i < 2; ++i) {
            putCar(player, spot + Vector3(40, 0.3f, -10), Vector3(0, 0, 10));
            steps(2);
            putCar(player, spot + Vector3(40, 0.3f, 1), Vector3(0, 0, 10));
            steps(1);
            EXPECT_NEAR(player->body->velocity().z, 10.0f, 2.0f) << "not stopped dead";
        }
        EXPECT_EQ(dead->state, CFlipper::CollectableState::state_ready);
        Object::destroyImmediate(other);
    }
    EXPECT_EQ(log.count("has no launch speed"), 2u) << "once per pad";
}

class PortalTest : public PadTest {
protected:
    CPortal* exitPortal = nullptr;
    CPortal* entry = nullptr;

    // An exit far away along +x (its cell far out of range), facing +z.
    void makePair(Vector3 exitAt, float forced, float minimum, float boostTime) {
        // The exit is unrotated, so a car leaves it along +z, while the entry is driven into along
        // +x; this quarter turn lets the tests tell the exit's work from the car's own motion. A
        // call overwrites both pointers, so a test making several pairs must destroy the old pair
        // first.
        GameObject* out = GameObject::create("exit");
        out->transform()->setPositionAndRotation(exitAt, Quaternion::euler(0, 0, 0));
        exitPortal = out->addComponent<CPortal>();
        exitPortal->forcedExitSpeed = forced;
        exitPortal->minimum_forcedExitSpeed = minimum;
        exitPortal->boostTime = boostTime;
        entry = triggerObject("entry", spot, {5, 5, 1.5f}, 90.0f)->addComponent<CPortal>();
        entry->isStart = true;
        entry->target = exitPortal;
        steps(1);
    }
    // The player driving into the entry at `speed` along +x.
    void driveIn(float speed) {
        // One step is run 3 m short of the entry, whose box is 1.5 m thick, and one inside it, so
        // that the trigger sees the car arrive. The speed is set again for the second step because
        // the first may have changed it.
        putCar(player, spot + Vector3(-3, 0.3f, 0), Vector3(speed, 0, 0), 90.0f);
        steps(1);
        putCar(player, spot + Vector3(0, 0.3f, 0), Vector3(speed, 0, 0), 90.0f);
        steps(1);
    }
};

TEST_F(PortalTest, TheExitSetsTheLeavingSpeed) {
    // forced and minimum are set on the exit, and 0 means not set. Without a forced speed the
    // larger of arriving and minimum counts: 10 against 15 leaves at 15, 25 against 15 at 25. The
    // last row arrives at 40 and still leaves at the forced 25.
    const struct {
        const char* what;
        float forced, minimum, arriving, leaving;
    } cases[] = {
        {"below the minimum: raised to it", 0, 15, 10, 15},
        {"above the minimum: kept", 0, 15, 25, 25},
        {"no speeds set: kept", 0, 0, 12, 12},
        {"a forced speed wins", 25, 15, 40, 25},
    };
    for (const auto& c : cases) {
        makePair({900, 0.5f, 300}, c.forced, c.minimum, 0.0f);
        driveIn(c.arriving);
        ASSERT_LT(Vector3::distance(player->transform()->position(), {900, 0.5f, 300}), 1.0f) << c.what;
        // The dot product with +z is the speed along the exit's heading; a car that had kept its
        // +x motion would give 0 here.
        EXPECT_NEAR(Vector3::dot(exitPortal->cachedVelocity, Vector3::forward), c.leaving, 0.05f) << c.what;
        EXPECT_NEAR(player->body->velocity().magnitude(), c.leaving, 0.05f) << c.what;
        steps(60);
        Object::destroyImmediate(entry->gameObject());
        Object::destroyImmediate(exitPortal->gameObject());
        putCar(player, spot + Vector3(0, 0.1f, -40));
        steps(1);
    }
}

TEST_F(PortalTest, AfterALongTeleportTheExitHoldsTheHeadingForTheNextElevenStepsOnly) {
    makePair({900, 0.5f, 300}, 25.0f, 0.0f, 0.0f);
    driveIn(12.0f);
    ASSERT_EQ(entry->state, CPortal::CollectableState::state_regenerating);
    EXPECT_EQ(player->boostTime(), 0.0f) << "boostTime 0: no boost on arrival";
    // The camera stays behind at the entry: the exit's cell is out of range.
    for (int step = 1; step <= 11; ++step) {
        // The car is given 3 m/s sideways and no forward speed before each step, so the 25 along
        // +z must have been put back by the exit in that very step.
        player->body->setVelocity({3, 0, 0});
        steps(1);
        EXPECT_NEAR(player->body->velocity().z, 25.0f, 0.5f) << "step " << step;
        EXPECT_NEAR(player->transform()->eulerAngles().y, 0.0f, 0.5f) << "step " << step;
    }
    player->body->setVelocity({3, 0, 0});
    steps(1);
    EXPECT_LT(player->body->velocity().z, 5.0f) << "the twelfth step is the car's own";
    EXPECT_EQ(exitPortal->reapply_frames, -1);
}

TEST_F(PortalTest, AnExitGrowsIntoViewAndVanishesAndTheEntryRearms) {
    makePair(spot + Vector3(0, 0.5f, 30), 0.0f, 18.0f, 1.0f);
    EXPECT_EQ(exitPortal->transform()->localScale(), Vector3::zero) << "an exit hides at start";
    driveIn(10.0f);
    EXPECT_GT(player->boostTime(), 0.0f) << "the arrival boost";
    steps(20);
    EXPECT_GT(exitPortal->outScale, 1.0f);
    // The comparison is exact because outScale is used as the scale unchanged. That one number
    // rises above 1 and later drops to 0, which hides the exit again.
    EXPECT_EQ(exitPortal->transform()->localScale().x, exitPortal->outScale);
    steps(40);
    EXPECT_EQ(exitPortal->outScale, 0.0f);
    EXPECT_EQ(exitPortal->transform()->localScale(), Vector3::zero);
    EXPECT_EQ(exitPortal->state, CPortal::CollectableState::state_ready);
    EXPECT_EQ(entry->state, CPortal::CollectableState::state_ready) << "re-armed after a second";
}

TEST_F(PortalTest, OnlyThePlayersCarFiresAnEntryAndOneWithoutExitSaysSoOnce) {
    makePair({900, 0.5f, 300}, 0.0f, 0.0f, 0.0f);
    Motorcycle_Controller* traffic = spawnCar("car_2", spot + Vector3(20, 0.1f, -40), 0.0f, true);
    putCar(traffic, spot + Vector3(0, 0.3f, 0), Vector3(10, 0, 0), 90.0f);
    const Vector3 playerAt = player->transform()->position();
    steps(2);
    EXPECT_EQ(entry->state, CPortal::CollectableState::state_ready);
    EXPECT_LT(Vector3::distance(player->transform()->position(), playerAt), 0.5f);
    EXPECT_GT(Vector3::distance(traffic->transform()->position(), {900, 0.5f, 300}), 100.0f);
    putCar(traffic, spot + Vector3(0, 0.1f, 80));

    LogCapture log;
    // The entry is still a start but now leads nowhere. The steps run 10 m short take the car out
    // of the box between the passes, so both are real entries and the single message is not due to
    // a missed one.
    entry->target.reset();
    for (int i = 0; i < 2; ++i) {
        putCar(player, spot + Vector3(-10, 0.3f, 0), Vector3(10, 0, 0), 90.0f);
        steps(2);
        driveIn(10.0f);
    }
    EXPECT_EQ(log.count("has no target portal"), 1u);
    EXPECT_EQ(entry->state, CPortal::CollectableState::state_ready) << "still armed";
}

TEST_F(WorldTest, NetworkCoinsHideWhileAMissionIsCurrentAndDebrisGoesWhenItsCellExpires) {
    look({300, 3, 300});
    auto* coin = placeObject<CNetworkCoin>("coin", {300, 1, 310});
    auto* debris = placeObject<CDestroy>("debris", {305, 0, 310});
    // The handle turns false once the debris is destroyed; the plain pointer would dangle and
    // could not be asked.
    Handle<CDestroy> debrisHandle(debris);
    steps(2);
    EXPECT_TRUE(coin->currentlyEnabled());

    GameObject* mission = GameObject::create("mission");
    MissionManager::currentMission = mission->addComponent<MissionHandler>();
    steps(1);
    EXPECT_FALSE(coin->currentlyEnabled());
    // The coin's object is inactive now, yet one step after the mission is cleared below the coin
    // must be enabled again.
    EXPECT_FALSE(coin->gameObject()->activeSelf());
    MissionManager::currentMission.reset();
    steps(1);
    EXPECT_TRUE(coin->currentlyEnabled());

    look({1100, 3, 1100});
    // The camera is now over 1,100 m from the debris. It must still exist after 100 steps and be
    // gone after 120, so its delay has to run out between the two.
    steps(100);
    EXPECT_TRUE(debrisHandle);
    steps(20);
    EXPECT_FALSE(debrisHandle) << "destroyed 2.28 s after its cell left the range";
}

}  // namespace
}  // namespace world_test
