// Rigid bodies: falling, sliding, the centre of mass, force modes, limits,
// kinematic moves, sleep, constraints and the refusal of non-finite input.

#include <cfloat>
#include <cmath>

#include "tests/engine/physics/physics_fixture.h"

namespace physics_test {
namespace {

using RigidbodyTest = PhysicsTest;

TEST_F(RigidbodyTest, BoxDroppedFromTenMetresLandsAfterFreeFallTimeAndRests) {
    ground();
    GameObject* b = box("Box", {0, 10.5f, 0});  // bottom face 10 m above the ground
    auto* rec = b->addComponent<ContactRecorder>();
    uint64_t start = PhysicsWorld::stepCount();
    steps(200);
    ASSERT_EQ(rec->collisionEnter, 1);
    float landed = static_cast<float>(rec->firstEnterStep - static_cast<int>(start)) * 0.02f;
    EXPECT_NEAR(landed, std::sqrt(2.0f * 10.0f / 9.81f), 0.02f + 1e-4f);
    EXPECT_NEAR(b->transform()->position().y, 0.5f, 0.02f);
    EXPECT_LT(b->getComponent<Rigidbody>()->velocity().magnitude(), 0.05f);
    EXPECT_EQ(rec->collisionExit, 0);
}

TEST_F(RigidbodyTest, FrictionlessSphereSlidesDownSlopeAtGSin30) {
    auto ice = PhysicMaterial::create("ice");
    ice->dynamicFriction = ice->staticFriction = 0.0f;
    ice->frictionCombine = PhysicMaterialCombine::Minimum;
    GameObject* slope = GameObject::create("Slope");
    slope->transform()->setRotation(Quaternion::euler(-30, 0, 0));  // rises towards -z, falls towards +z
    auto* sb = slope->addComponent<BoxCollider>();
    sb->setSize({20, 1, 200});
    sb->setSharedMaterial(ice);
    Vector3 up = slope->transform()->up();
    GameObject* ball = GameObject::create("Ball");
    ball->transform()->setPosition(up * 1.0f);  // resting on the top face
    auto* sc = ball->addComponent<SphereCollider>();
    sc->setSharedMaterial(ice);
    auto* rb = ball->addComponent<Rigidbody>();
    steps(10);
    Vector3 v0 = rb->velocity();
    steps(50);
    Vector3 v1 = rb->velocity();
    float a = (v1 - v0).magnitude() / 1.0f;
    EXPECT_NEAR(a, 9.81f * 0.5f, 9.81f * 0.5f * 0.02f);
    // Sliding, not rolling.
    EXPECT_LT(rb->angularVelocity().magnitude(), 0.05f);
}

TEST_F(RigidbodyTest, SettingTheCentreOfMassDoesNotMoveTheObject) {
    GameObject* b = box("Box", {1, 2, 3}, {2, 1, 4});
    auto* rb = b->getComponent<Rigidbody>();
    rb->setUseGravity(false);
    steps(1);
    EXPECT_EQ(rb->centerOfMass(), Vector3(0, 0, 0));
    rb->setCenterOfMass({0, -0.3f, 1.0f});
    EXPECT_EQ(rb->centerOfMass(), Vector3(0, -0.3f, 1.0f));
    EXPECT_EQ(b->transform()->position(), Vector3(1, 2, 3));
    EXPECT_EQ(rb->worldCenterOfMass(), Vector3(1, 1.7f, 4));
    steps(5);
    EXPECT_EQ(b->transform()->position(), Vector3(1, 2, 3));
    // A push through the new centre of mass does not turn the body.
    rb->addForceAtPosition({10, 0, 0}, rb->worldCenterOfMass(), ForceMode::Impulse);
    steps(1);
    EXPECT_LT(rb->angularVelocity().magnitude(), 1e-4f);
    rb->resetCenterOfMass();
    EXPECT_EQ(rb->centerOfMass(), Vector3(0, 0, 0));
}

struct ForceCase {
    ForceMode mode;
    float expectedSpeed;  // after one step, 2 kg body, input 10 along x
};

TEST_F(RigidbodyTest, FourForceModes) {
    const ForceCase cases[] = {
        {ForceMode::Force, 10.0f / 2.0f * 0.02f},
        {ForceMode::Acceleration, 10.0f * 0.02f},
        {ForceMode::Impulse, 10.0f / 2.0f},
        {ForceMode::VelocityChange, 10.0f},
    };
    for (const ForceCase& c : cases) {
        GameObject* b = box("Box", {0, 0, 0});
        auto* rb = b->getComponent<Rigidbody>();
        rb->setMass(2.0f);
        rb->setUseGravity(false);
        steps(1);
        rb->addForce({10, 0, 0}, c.mode);
        steps(1);
        EXPECT_NEAR(rb->velocity().x, c.expectedSpeed, 1e-4f) << static_cast<int>(c.mode);
        // Forces act for one step only.
        steps(1);
        EXPECT_NEAR(rb->velocity().x, c.expectedSpeed, 1e-4f) << static_cast<int>(c.mode);
        destroyImmediate(b);
    }
}

TEST_F(RigidbodyTest, PointVelocityAndMaximumAngularVelocity) {
    GameObject* b = box("Box", {0, 0, 0});
    auto* rb = b->getComponent<Rigidbody>();
    rb->setUseGravity(false);
    rb->setAngularDrag(0.0f);
    steps(1);
    EXPECT_FLOAT_EQ(rb->maxAngularVelocity(), 7.0f);
    rb->setVelocity({1, 0, 0});
    rb->setAngularVelocity({0, 2, 0});
    Vector3 pv = rb->getPointVelocity({0, 0, 1});
    // w x r = (0,2,0) x (0,0,1) = (2,0,0)
    EXPECT_EQ(pv, Vector3(3, 0, 0));
    rb->setAngularVelocity({0, 50, 0});
    EXPECT_NEAR(rb->angularVelocity().magnitude(), 7.0f, 1e-4f);
    rb->addTorque({0, 1000, 0}, ForceMode::Impulse);
    steps(1);
    EXPECT_LE(rb->angularVelocity().magnitude(), 7.0f + 1e-3f);
    rb->setMaxAngularVelocity(20.0f);
    rb->addTorque({0, 1000, 0}, ForceMode::Impulse);
    steps(1);
    EXPECT_NEAR(rb->angularVelocity().magnitude(), 20.0f, 1e-2f);
}

TEST_F(RigidbodyTest, KinematicMovePushesDynamicBodyAndLandsOnTarget) {
    GameObject* pusher = box("Pusher", {0, 0.5f, 0}, {1, 1, 1}, 10.0f);
    auto* kr = pusher->getComponent<Rigidbody>();
    kr->setIsKinematic(true);
    ground();
    GameObject* crate = box("Crate", {1.2f, 0.5f, 0});
    steps(5);
    Vector3 start = crate->transform()->position();
    for (int i = 1; i <= 25; ++i) {
        kr->movePosition({0.04f * static_cast<float>(i), 0.5f, 0});
        steps(1);
    }
    EXPECT_NEAR(pusher->transform()->position().x, 1.0f, 1e-5f);
    EXPECT_GT(crate->transform()->position().x, start.x + 0.5f);
    // Kinematic bodies are not moved by gravity or hits.
    EXPECT_NEAR(pusher->transform()->position().y, 0.5f, 1e-5f);
}

TEST_F(RigidbodyTest, SleepWakeAndTeleportByTransform) {
    ground();
    GameObject* b = box("Box", {0, 0.5f, 0});
    auto* rb = b->getComponent<Rigidbody>();
    steps(2);
    rb->sleep();
    EXPECT_TRUE(rb->isSleeping());
    steps(10);
    EXPECT_TRUE(rb->isSleeping());
    rb->wakeUp();
    EXPECT_FALSE(rb->isSleeping());
    // Left alone, a resting body falls asleep by itself.
    steps(200);
    EXPECT_TRUE(rb->isSleeping());
    // Moving the transform teleports the body.
    b->transform()->setPosition({5, 3, 0});
    steps(1);
    EXPECT_NEAR(b->transform()->position().x, 5.0f, 1e-4f);
    EXPECT_LT(b->transform()->position().y, 3.0f);
    EXPECT_FALSE(rb->isSleeping());
}

// A body asleep on scenery wakes when the scenery under it goes away or
// moves, instead of hanging where the floor was.
TEST_F(RigidbodyTest, SleepingBodyWakesWhenItsFloorGoesOrMoves) {
    enum Change { Destroy, Deactivate, DisableCollider, Lower };
    for (Change change : {Destroy, Deactivate, DisableCollider, Lower}) {
        SCOPED_TRACE(int(change));
        Engine::resetForTests();
        PhysicsWorld::install();
        GameObject* floor = staticBox("Floor", {0, -0.5f, 0}, {10, 1, 10});
        ground(100.0f)->transform()->setPosition({0, -20.5f, 0});
        GameObject* b = box("Box", {0, 0.5f, 0});
        auto* rb = b->getComponent<Rigidbody>();
        steps(200);
        ASSERT_TRUE(rb->isSleeping());
        if (change == Destroy) destroyImmediate(floor);
        if (change == Deactivate) floor->setActive(false);
        if (change == DisableCollider) floor->getComponent<Collider>()->setEnabled(false);
        if (change == Lower) floor->transform()->setPosition({0, -5.5f, 0});
        steps(75);  // 1.5 s: over 5 m of fall
        EXPECT_LT(b->transform()->position().y, -4.0f);
    }
}

TEST_F(RigidbodyTest, FreezeConstraints) {
    GameObject* b = box("Box", {0, 5, 0});
    auto* rb = b->getComponent<Rigidbody>();
    rb->setConstraints(FreezePositionY | FreezeRotation);
    steps(1);
    rb->addForce({0, 0, 100}, ForceMode::Impulse);
    rb->addTorque({3, 3, 3}, ForceMode::Impulse);
    steps(20);
    EXPECT_NEAR(b->transform()->position().y, 5.0f, 1e-4f);
    EXPECT_GT(b->transform()->position().z, 1.0f);
    EXPECT_LT(rb->angularVelocity().magnitude(), 1e-5f);
    rb->setConstraints(FreezeAll);
    rb->addForce({0, 0, 100}, ForceMode::Impulse);
    Vector3 p = b->transform()->position();
    steps(5);
    EXPECT_EQ(b->transform()->position(), p);
}

TEST_F(RigidbodyTest, NonFiniteInputIsRefusedWithALogLine) {
    LogCapture log;
    GameObject* b = box("Box", {0, 5, 0});
    auto* rb = b->getComponent<Rigidbody>();
    rb->setUseGravity(false);
    steps(1);
    const float nan = std::nanf("");
    const float inf = mathf::Infinity;
    rb->addForce({nan, 0, 0});
    rb->addForce({0, inf, 0}, ForceMode::Impulse);
    rb->addForceAtPosition({1, 0, 0}, {nan, 0, 0});
    rb->addTorque({0, 0, inf});
    rb->setVelocity({inf, 0, 0});
    rb->setAngularVelocity({nan, 0, 0});
    rb->setMass(nan);
    rb->setCenterOfMass({inf, 0, 0});
    rb->setPosition({nan, 0, 0});
    EXPECT_GE(log.count("not finite"), 9u);
    // A NaN written straight into the transform is not taken up either.
    b->transform()->setPosition({nan, 1, 1});
    steps(3);
    EXPECT_TRUE(log.contains("not finite"));
    Vector3 p = b->transform()->position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_EQ(rb->velocity(), Vector3(0, 0, 0));
    EXPECT_FLOAT_EQ(rb->mass(), 1.0f);
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

TEST_F(PhysicsTest, DragDividesTheVelocityEveryStepEvenWhenLarge) {
    GameObject* b = box("Box", {0, 0, 0});
    auto* rb = b->getComponent<Rigidbody>();
    rb->setUseGravity(false);
    rb->setDrag(1.0f);
    rb->setAngularDrag(20.0f);  // what a motorbike's grounded wheels ask for
    steps(1);
    rb->setVelocity({10, 0, 0});
    rb->setAngularVelocity({0, 5, 0});
    steps(1);
    EXPECT_NEAR(rb->velocity().x, 10.0f / 1.02f, 1e-3f);
    EXPECT_NEAR(rb->angularVelocity().y, 5.0f / 1.4f, 1e-3f);
    steps(1);
    EXPECT_NEAR(rb->angularVelocity().y, 5.0f / 1.96f, 1e-3f);
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

// Finite input can still overflow in the step: a body at the largest speed
// pushed harder. It is put back where it last was, at rest, with one line.
TEST_F(RigidbodyTest, ABodyWhoseMotionOverflowsIsPutBackAtRest) {
    LogCapture log;
    GameObject* b = box("Box", {0, 5, 0});
    auto* rb = b->getComponent<Rigidbody>();
    rb->setUseGravity(false);
    steps(2);
    const Vector3 before = b->transform()->position();
    rb->setVelocity({FLT_MAX, 0, 0});
    rb->addForce({FLT_MAX, 0, 0}, ForceMode::VelocityChange);
    steps(1);
    EXPECT_EQ(log.count("Rigidbody: the body's motion became non-finite; it is put back at rest"), 1u);
    EXPECT_EQ(b->transform()->position(), before);
    EXPECT_EQ(rb->velocity(), Vector3(0, 0, 0));
    steps(3);
    EXPECT_EQ(b->transform()->position(), before);
    EXPECT_EQ(log.count("became non-finite"), 1u);
    // And it is simulated again, not left out of the world.
    rb->setUseGravity(true);
    steps(10);
    EXPECT_LT(b->transform()->position().y, before.y - 0.1f);
}

TEST_F(PhysicsTest, ObjectsWithNonFinitePosesStayOutOfTheWorld) {
    LogCapture log;
    ground();
    GameObject* bad = GameObject::create("Bad");
    bad->transform()->setPosition({std::nanf(""), 0, 0});
    bad->addComponent<BoxCollider>();
    GameObject* badBody = GameObject::create("BadBody");
    badBody->transform()->setPosition({0, mathf::Infinity, 0});
    badBody->addComponent<SphereCollider>();
    badBody->addComponent<Rigidbody>();
    GameObject* good = box("Good", {0, 2, 0});
    steps(50);
    EXPECT_EQ(log.count("Collider: its object's pose is not finite"), 1u);
    EXPECT_EQ(log.count("Rigidbody: the object's position or rotation is not finite"), 1u);
    EXPECT_NEAR(good->transform()->position().y, 0.5f, 0.02f);
    // Once given a real pose they join.
    bad->transform()->setPosition({5, 0.5f, 0});
    badBody->transform()->setPosition({8, 3, 0});
    good->transform()->setPosition({20, 0.5f, 0});  // any change gets the world to look again
    steps(60);
    RaycastHit hit;
    EXPECT_TRUE(Physics::raycast({5, 5, 0}, {0, -1, 0}, &hit, 10.0f));
    EXPECT_EQ(hit.collider->gameObject(), bad);
    EXPECT_NEAR(badBody->transform()->position().y, 0.5f, 0.05f);
}

// A box sliding at 10 m/s on frictionless ground of 1 m triangles: with
// smooth edges it glides over the seams; without (a building's walls, where
// the pass is skipped to save load time) the inner edges kick it up and spin it.
TEST_F(PhysicsTest, SmoothEdgesLetABoxSlideOverTriangleSeams) {
    for (bool smooth : {true, false}) {
        SCOPED_TRACE(smooth);
        Engine::resetForTests();
        PhysicsWorld::install();
        std::vector<Vector3> v;
        std::vector<int> t;
        const int n = 60;
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) v.push_back({-30.0f + i, 0.0f, -30.0f + j});
        auto at = [&](int i, int j) { return j * (n + 1) + i; };
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                t.insert(t.end(), {at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i + 1, j)});
        auto ice = PhysicMaterial::create("ice");
        ice->dynamicFriction = ice->staticFriction = 0.0f;
        auto* floor = GameObject::create("Floor")->addComponent<MeshCollider>();
        floor->setSmoothEdges(smooth);
        ASSERT_TRUE(floor->setMesh(v, t));
        floor->setSharedMaterial(ice);
        GameObject* b = box("Box", {-25, 0.25f, 0.3f}, {1, 0.5f, 1}, 10.0f);
        b->getComponent<Collider>()->setSharedMaterial(ice);
        auto* rb = b->getComponent<Rigidbody>();
        steps(20);
        rb->setVelocity({10, 0, 3});
        float mostUp = 0.0f;
        for (int i = 0; i < 200; ++i) {
            steps(1);
            mostUp = std::max(mostUp, rb->velocity().y);
        }
        if (smooth) EXPECT_LT(mostUp, 0.2f);
        else EXPECT_GT(mostUp, 0.5f);
    }
}

}  // namespace
}  // namespace physics_test
