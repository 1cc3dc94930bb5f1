// The motorbike's stunt check against the stunt read-out, its collision
// reaction and its reset with the cooldown that escalates repeated resets.
// Jumps are flown by placing the bike: high above the ground (no wheel
// touches), without gravity, moving straight up so that only the placings
// count as distance along the ground.

#include <gtest/gtest.h>

#include "engine/physics/box_collider.h"
#include "hud/mobile_hud_handler.h"
#include "tests/vehicles/bike_fixture.h"
#include "vehicles/crash_logger.h"
#include "world/simple_bonus_handler.h"

namespace vehicle_test {

namespace {

class BikeStuntTest : public BikeTest {
protected:
    void SetUp() override {
        BikeTest::SetUp();
        bonus = GameObject::create("bonus")->addComponent<SimpleBonusHandler>();
    }

    // The bike high in the air, weightless, rising slowly (faster than the
    // 0.01 m/s that counts as flying) or held still.
    BikeControl* flyingBike(bool moving = true) {
        BikeControl* bike = spawnBike({0, 100, 0}, 0.0f, 1);
        Rigidbody* rb = body(bike);
        rb->setUseGravity(false);
        rb->setIsKinematic(!moving);
        hover(bike);
        steps(60);  // past the start's reset cooldown of nothing, and well in the air
        return bike;
    }
    static void hover(BikeControl* bike) {
        Rigidbody* rb = body(bike);
        if (!rb->isKinematic()) rb->setVelocity({0, 0.05f, 0});
        rb->setAngularVelocity(Vector3::zero);
    }
    // One physics step with the bike placed `dx` further along x.
    static void fly(BikeControl* bike, float dx) {
        Transform* t = bike->transform();
        t->setPosition(t->position() + Vector3(dx, 0, 0));
        hover(bike);
        steps(1);
    }

    SimpleBonusHandler* bonus = nullptr;
};

}  // namespace

TEST_F(BikeStuntTest, JumpsCountFrom15MetresAlongTheGroundAndEndAtTouchDown) {
    BikeControl* bike = flyingBike();
    fly(bike, 15.0f);
    EXPECT_FALSE(bonus->running[0]) << "15 m is no jump yet";
    EXPECT_FLOAT_EQ(bonus->values[0], 0.0f);
    fly(bike, 0.01f);
    EXPECT_TRUE(bonus->running[0]);
    EXPECT_NEAR(bonus->values[0], 15.01f, 1e-3f);
    fly(bike, 2.0f);
    EXPECT_NEAR(bonus->values[0], 17.01f, 1e-3f);

    // Down on the ground where it is: the distance run ends.
    Transform* t = bike->transform();
    t->setPosition({t->position().x, 0.0f, 0.0f});
    body(bike)->setUseGravity(true);
    body(bike)->setVelocity(Vector3::zero);
    steps(3);
    EXPECT_TRUE(bike->myController->isGrounded());
    EXPECT_FALSE(bonus->running[0]);
}

TEST_F(BikeStuntTest, ABikeHangingStillInTheAirEndsTheDistanceButKeepsTheHeight) {
    BikeControl* bike = flyingBike();
    // From the ground 100 m below: a high jump from the first check on.
    EXPECT_TRUE(bonus->running[1]);
    fly(bike, 20.0f);
    ASSERT_TRUE(bonus->running[0]);
    body(bike)->setIsKinematic(true);  // still: no speed at all
    fly(bike, 0.0f);
    fly(bike, 0.0f);
    EXPECT_FALSE(bonus->running[0]);
    EXPECT_TRUE(bonus->running[1]);
    EXPECT_GT(bonus->values[1], 90.0f);
}

TEST_F(BikeStuntTest, OneRollFromSideToSideOverTheTopAndNoneThroughAHudReset) {
    BikeControl* bike = flyingBike(false);
    Transform* t = bike->transform();
    const float rolls[] = {0, 60, 120, 180, 240, 300, 359};
    for (float r : rolls) {
        t->setRotation(Quaternion::euler(0, 0, r));
        steps(1);
    }
    EXPECT_FLOAT_EQ(bonus->values[2], 1.0f) << "one barrel roll";

    // Half way over, the HUD's reset: the flight's height and the roll end uncounted.
    ASSERT_TRUE(bonus->running[1]);
    for (float r : {60.0f, 120.0f, 180.0f}) {
        t->setRotation(Quaternion::euler(0, 0, r));
        steps(1);
    }
    mobileHUD_handler::pendingRestore = true;
    steps(1);
    EXPECT_FALSE(mobileHUD_handler::pendingRestore) << "read once and cleared";
    EXPECT_FALSE(bonus->running[1]);
    for (float r : {240.0f, 300.0f, 359.0f}) {
        t->setRotation(Quaternion::euler(0, 0, r));
        steps(1);
    }
    EXPECT_FLOAT_EQ(bonus->values[2], 1.0f);
}

TEST_F(BikeStuntTest, ResetsInQuickSuccessionEscalateAndOneOutOfWaterAlwaysMoves) {
    BikeControl* bike = spawnBike({5, 0, 5});
    Transform* t = bike->transform();
    const Vector3 start = bike->startPos;  // where it stood when it started
    enum Outcome { Lift, Nothing, Upright, Start };
    const Outcome expected[] = {Lift, Nothing, Nothing, Upright, Start, Lift};
    for (int i = 0; i < 6; ++i) {
        // Somewhere else, leaning, heading 40 degrees round.
        t->setPositionAndRotation({40, 3, 40}, Quaternion::euler(0, 40, 30));
        const Vector3 before = t->position();
        const bool moved = bike->resetVehicle(false);
        const Vector3 euler = t->eulerAngles();
        switch (expected[i]) {
            case Lift:
                EXPECT_TRUE(moved) << i;
                EXPECT_EQ(t->position(), before + Vector3(0.5f, 1.6f, 0.5f)) << i;
                EXPECT_NEAR(euler.y, 40.0f, 0.01f) << i;
                EXPECT_NEAR(std::abs(roll(bike)), 0.0f, 0.01f) << i;
                break;
            case Nothing:
                EXPECT_FALSE(moved) << i;
                EXPECT_EQ(t->position(), before) << i;
                EXPECT_NEAR(roll(bike), 30.0f, 0.01f) << i;
                break;
            case Upright:
            case Start:
                EXPECT_EQ(t->position(), expected[i] == Start ? start : before) << i;
                EXPECT_EQ(t->localRotation(), Quaternion::identity()) << i;
                break;
        }
        EXPECT_EQ(bike->cooldownCount, i) << i;
        steps(25);  // half a second: still inside the cooldown
    }

    // A second later a reset is a fresh one; into water inside its cooldown
    // the bike still leaves (here for the vehicle's start, as no restore
    // point stands in this scene), and the count goes on.
    steps(60);
    t->setPosition({60, 0, 60});
    ASSERT_TRUE(bike->resetVehicle(false));
    EXPECT_EQ(bike->cooldownCount, 0);
    EXPECT_TRUE(bike->resetVehicle(true));
    EXPECT_EQ(t->position(), bike->myController->startPosition());
    EXPECT_EQ(bike->cooldownCount, 1);
}

TEST_F(BikeStuntTest, AResetIsNoJumpForTheCheckThatResumesAfterIt) {
    // Flown far along, then reset to its start in the air: the check that
    // resumes a second later must not take the way back for a jump.
    BikeControl* bike = flyingBike(false);
    bike->transform()->setPosition({300, 100, 0});
    steps(2);
    ASSERT_TRUE(bike->resetVehicle(true));
    EXPECT_NEAR(bike->transform()->position().x, 0.0f, 0.01f);
    body(bike)->setIsKinematic(false);
    hover(bike);
    steps(60);
    EXPECT_FALSE(bonus->running[0]);
    EXPECT_FLOAT_EQ(bonus->values[0], 0.0f);
}

TEST_F(BikeStuntTest, CollisionsReportHardHitsButAWheelContactOnlySounds) {
    BikeControl* bike = spawnBike();
    CrashLogger* logger = CrashLogger::Instance();
    logger->lastCrashTime = -100.0f;
    auto* wall = GameObject::create("wall")->addComponent<BoxCollider>();
    Collision hit;
    hit.collider = wall;
    hit.relativeVelocity = {0, 0, -30};
    ContactPoint contact;
    contact.point = {0, 0.6f, 1.0f};
    contact.thisCollider = bike->transform()->find("CollidersBox")->gameObject()->getComponent<BoxCollider>();

    // A wheel's contact: only the sound, even at 30 m/s.
    ContactPoint wheelContact = contact;
    wheelContact.otherCollider = nullptr;
    wheelContact.otherWheel = front(bike);
    hit.contacts = {wheelContact};
    bike->onCollisionEnter(hit);
    EXPECT_FLOAT_EQ(logger->lastCrashTime, -100.0f);
    EXPECT_TRUE(bike->bikeSounds.lowCrash->isPlaying());

    // The body box into a wall at 30 m/s: a crash report.
    contact.otherCollider = wall;
    hit.contacts = {contact};
    bike->onCollisionEnter(hit);
    EXPECT_FLOAT_EQ(logger->lastCrashTime, Time::time());

    // A mission or race vehicle tells the missions of its hits (true with
    // no mission running), at most every half second.
    bike->myController->isInTeam = true;
    steps(30);
    bike->onCollisionEnter(hit);
    const float noticed = Time::time();
    EXPECT_FLOAT_EQ(bike->timeOfLastNotifiedHit, noticed);
    steps(10);
    bike->onCollisionEnter(hit);
    EXPECT_FLOAT_EQ(bike->timeOfLastNotifiedHit, noticed);
}

}  // namespace vehicle_test
