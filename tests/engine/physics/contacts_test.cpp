// Contact and trigger reports: once on enter, every step on stay, once on
// exit; the teleport out of a trigger; who gets the reports; the layer matrix.

#include <stdexcept>

#include "tests/engine/physics/physics_fixture.h"

namespace physics_test {
namespace {

using ContactsTest = PhysicsTest;

TEST_F(ContactsTest, CollisionEnterOnceStayEveryStepExitOnce) {
    ground();
    GameObject* b = box("Box", {0, 0.6f, 0});
    auto* rec = b->addComponent<ContactRecorder>();
    auto* rb = b->getComponent<Rigidbody>();
    steps(30);
    EXPECT_EQ(rec->collisionEnter, 1);
    int stayAfterEnter = rec->collisionStay;
    steps(20);
    EXPECT_EQ(rec->collisionStay, stayAfterEnter + 20);
    EXPECT_EQ(rec->collisionExit, 0);
    // Lift it off: one exit, no new enter while in the air.
    rb->setPosition({0, 5, 0});
    rb->setVelocity({0, 0, 0});
    steps(3);
    EXPECT_EQ(rec->collisionExit, 1);
    EXPECT_EQ(rec->collisionEnter, 1);
    ASSERT_EQ(rec->events.size(), 2u);
    EXPECT_EQ(rec->events[0], "collision enter Ground");
    EXPECT_EQ(rec->events[1], "collision exit Ground");
}

TEST_F(ContactsTest, CollisionReportCarriesContactsNormalAndRelativeVelocity) {
    ground();
    GameObject* b = box("Box", {0, 3, 0}, {1, 1, 1}, 2.0f);
    auto* rec = b->addComponent<ContactRecorder>();
    auto* groundRec = GameObject::find("Ground")->addComponent<ContactRecorder>();
    steps(60);
    ASSERT_EQ(rec->collisionEnter, 1);
    const Collision& c = rec->lastEnter;
    EXPECT_EQ(c.collider->name(), "Ground");
    EXPECT_EQ(c.rigidbody, nullptr);
    ASSERT_GE(c.contactCount(), 1);
    // The normal points towards the box; relative velocity is the ground's
    // minus the box's, measured before the solver stopped it.
    EXPECT_GT(c.getContact(0).normal.y, 0.99f);
    EXPECT_EQ(c.getContact(0).thisCollider, b->getComponent<Collider>());
    EXPECT_GT(c.relativeVelocity.y, 5.0f);
    // The landing step sinks in a little before the solver pushes back.
    EXPECT_NEAR(c.getContact(0).point.y, 0.0f, 0.15f);
    // The static side hears of it too, from its own point of view.
    ASSERT_EQ(groundRec->collisionEnter, 1);
    EXPECT_LT(groundRec->lastEnter.getContact(0).normal.y, -0.99f);
    EXPECT_EQ(groundRec->lastEnter.rigidbody, b->getComponent<Rigidbody>());
    EXPECT_LT(groundRec->lastEnter.relativeVelocity.y, -5.0f);
}

TEST_F(ContactsTest, TriggerEnterStayExitAndTeleportOut) {
    GameObject* zone = staticBox("Zone", {0, 0, 0}, {4, 4, 4}, true);
    auto* zoneRec = zone->addComponent<ContactRecorder>();
    GameObject* b = box("Box", {-6, 0, 0});
    auto* rb = b->getComponent<Rigidbody>();
    rb->setUseGravity(false);
    auto* rec = b->addComponent<ContactRecorder>();
    steps(2);
    rb->setVelocity({5, 0, 0});
    steps(100);  // 8.5 m through the zone and out the far side
    EXPECT_EQ(rec->triggerEnter, 1);
    EXPECT_EQ(rec->triggerExit, 1);
    EXPECT_EQ(zoneRec->triggerEnter, 1);
    EXPECT_EQ(zoneRec->triggerExit, 1);
    EXPECT_GT(rec->triggerStay, 5);
    EXPECT_EQ(rec->triggerStay, zoneRec->triggerStay);
    EXPECT_EQ(rec->collisionEnter, 0);  // a trigger never collides
    EXPECT_EQ(rec->events.front(), "trigger enter Zone");

    // Back inside, standing still: stay every step; then teleported away.
    rb->setVelocity({0, 0, 0});
    rb->setPosition({0, 0, 0});
    steps(5);
    EXPECT_EQ(rec->triggerEnter, 2);
    int stays = rec->triggerStay;
    steps(10);
    EXPECT_EQ(rec->triggerStay, stays + 10);
    b->transform()->setPosition({50, 0, 0});
    steps(2);
    EXPECT_EQ(rec->triggerExit, 2);
    EXPECT_EQ(zoneRec->triggerExit, 2);
    EXPECT_EQ(rec->events.back(), "trigger exit Zone");
}

TEST_F(ContactsTest, ReportsReachTheColliderObjectAndTheBodyObject) {
    ground();
    GameObject* car = GameObject::create("Car");
    car->transform()->setPosition({0, 0.6f, 0});
    car->addComponent<Rigidbody>();
    auto* bodyRec = car->addComponent<ContactRecorder>();
    GameObject* bumper = GameObject::create("Bumper", car->transform());
    bumper->addComponent<BoxCollider>();
    auto* partRec = bumper->addComponent<ContactRecorder>();
    // A trigger riding the same body.
    GameObject* sensor = GameObject::create("Sensor", car->transform());
    sensor->transform()->setLocalPosition({0, 1, 3});
    auto* sc = sensor->addComponent<SphereCollider>();
    sc->setIsTrigger(true);
    auto* sensorRec = sensor->addComponent<ContactRecorder>();
    GameObject* post = staticBox("Post", {0, 1, 3}, {0.5f, 2, 0.5f});
    (void)post;
    steps(20);
    EXPECT_EQ(bumper->getComponent<Collider>()->attachedRigidbody(), car->getComponent<Rigidbody>());
    EXPECT_EQ(partRec->collisionEnter, 1);
    EXPECT_EQ(bodyRec->collisionEnter, 1);
    EXPECT_EQ(sensorRec->triggerEnter, 1);  // the post is inside the sensor
    EXPECT_EQ(bodyRec->triggerEnter, 1);
    EXPECT_EQ(partRec->triggerEnter, 0);
    // Disabled components still hear contacts.
    partRec->setEnabled(false);
    int stays = partRec->collisionStay;
    steps(3);
    EXPECT_EQ(partRec->collisionStay, stays + 3);
}

// The body under a riding trigger goes while the trigger stays: the trigger
// becomes scenery where it was and keeps reporting moving bodies.
TEST_F(ContactsTest, TriggerOutlivesTheBodyItRode) {
    GameObject* car = GameObject::create("Car");
    car->transform()->setPosition({0, 10, 0});
    auto* rb = car->addComponent<Rigidbody>();
    rb->setUseGravity(false);
    car->addComponent<BoxCollider>();
    GameObject* sensor = GameObject::create("Sensor", car->transform());
    sensor->transform()->setLocalPosition({0, 0, 3});
    sensor->addComponent<SphereCollider>()->setIsTrigger(true);
    auto* sensorRec = sensor->addComponent<ContactRecorder>();
    steps(2);
    destroyImmediate(rb);
    EXPECT_TRUE(Physics::raycast({0, 10, 10}, {0, 0, -1}, 20.0f, Physics::kAllLayers, QueryTriggerInteraction::Collide));
    steps(2);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 10, 10}, {0, 0, -1}, &hit, 20.0f, Physics::kAllLayers,
                                 QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.collider->name(), "Sensor");
    EXPECT_NEAR(hit.distance, 6.5f, 1e-3f);
    GameObject* ball = box("Ball", {0, 10, 3});
    ball->getComponent<Rigidbody>()->setUseGravity(false);
    steps(2);
    EXPECT_EQ(sensorRec->triggerEnter, 1);
}

TEST_F(ContactsTest, ACallbackThatThrowsIsLoggedAndTheOthersStillHear) {
    class Thrower : public ComponentOf<Thrower> {
    public:
        void onCollisionEnter(const Collision&) override { throw std::runtime_error("bad landing"); }
        void onTriggerEnter(Collider*) override { throw 7; }
    };
    LogCapture log;
    ground();
    GameObject* b = box("Box", {0, 0.6f, 0});
    b->addComponent<Thrower>();
    auto* rec = b->addComponent<ContactRecorder>();
    staticBox("Zone", {0, 0.5f, 0}, {3, 3, 3}, true);
    EXPECT_NO_THROW(steps(10));
    EXPECT_EQ(log.count("Exception in onCollisionEnter of \"Box\": bad landing"), 1u);
    EXPECT_EQ(log.count("Exception in onTriggerEnter of \"Box\""), 1u);
    EXPECT_EQ(rec->collisionEnter, 1);
    EXPECT_EQ(rec->triggerEnter, 1);
    // Entered once, then stays every step: the bookkeeping went on.
    int stays = rec->collisionStay;
    EXPECT_NO_THROW(steps(10));
    EXPECT_EQ(rec->collisionEnter, 1);
    EXPECT_EQ(rec->collisionStay, stays + 10);
}

TEST_F(ContactsTest, IgnoredLayerPairsNeitherCollideNorReport) {
    ground();
    GameObject* g = GameObject::find("Ground");
    g->setLayer(8);
    GameObject* b = box("Ghost", {0, 2, 0});
    b->setLayer(9);
    auto* rec = b->addComponent<ContactRecorder>();
    Physics::ignoreLayerCollision(8, 9);
    EXPECT_TRUE(Physics::getIgnoreLayerCollision(9, 8));
    EXPECT_FALSE(Physics::getIgnoreLayerCollision(8, 8));
    steps(60);
    EXPECT_EQ(rec->collisionEnter, 0);
    EXPECT_LT(b->transform()->position().y, -1.0f);
    // Allowed again: the next box lands.
    Physics::ignoreLayerCollision(8, 9, false);
    GameObject* c = box("Solid", {3, 1, 0});
    c->setLayer(9);
    steps(60);
    EXPECT_NEAR(c->transform()->position().y, 0.5f, 0.05f);
}

TEST_F(ContactsTest, DestroyingInsideACallbackIsSafe) {
    class DestroyOnEnter : public ComponentOf<DestroyOnEnter> {
    public:
        void onCollisionEnter(const Collision& c) override { destroyImmediate(c.gameObject()); }
    };
    ground();
    GameObject::find("Ground")->addComponent<DestroyOnEnter>();
    GameObject* a = box("A", {0, 0.6f, 0});
    GameObject* b = box("B", {3, 0.6f, 0});
    Handle<GameObject> ha(a), hb(b);
    steps(10);
    EXPECT_FALSE(ha);
    EXPECT_FALSE(hb);
    steps(5);
}

// A callback that destroys something at once: the report must stop reaching
// what is gone (the collider it names, the object being delivered to, the
// body's object above it) and never touch freed memory (run under ASan).
TEST_F(ContactsTest, DestroyingMidDeliveryStopsTheReport) {
    enum Target { Other, Own, Body, Deactivate };
    class Destroyer : public ComponentOf<Destroyer> {
    public:
        Target target = Other;
        Handle<GameObject> body;
        void act(GameObject* other) {
            if (target == Other) destroyImmediate(other);
            else if (target == Own) destroyImmediate(gameObject());
            else if (target == Body) destroyImmediate(body.get());
            else gameObject()->setActive(false);
        }
        void onCollisionEnter(const Collision& c) override { act(c.gameObject()); }
        void onTriggerEnter(Collider* other) override { act(other->gameObject()); }
    };
    for (bool trigger : {false, true}) {
        for (Target target : {Other, Own, Body, Deactivate}) {
            SCOPED_TRACE(std::string(trigger ? "trigger " : "collision ") + std::to_string(int(target)));
            Engine::resetForTests();
            PhysicsWorld::install();
            GameObject* floor = staticBox("Floor", {0, -0.5f, 0}, {20, 1, 20}, trigger);
            auto* floorRec = floor->addComponent<ContactRecorder>();
            GameObject* car = GameObject::create("Car");
            car->transform()->setPosition({0, 0.45f, 0});
            car->addComponent<Rigidbody>()->setUseGravity(!trigger);
            auto* carRec = car->addComponent<ContactRecorder>();
            GameObject* bumper = GameObject::create("Bumper", car->transform());
            bumper->addComponent<BoxCollider>();
            auto* killer = bumper->addComponent<Destroyer>();
            killer->target = target;
            killer->body = car;
            // Hears of it after the destroyer, on the same object.
            auto* bumperRec = bumper->addComponent<ContactRecorder>();
            Handle<ContactRecorder> hBumper(bumperRec);
            Handle<ContactRecorder> hFloor(floorRec), hCar(carRec);
            steps(5);
            // The floor hears first (it came first); the bumper's side then
            // destroys. Whatever went, the car's object hears nothing more.
            EXPECT_EQ(bool(hFloor), target != Other);
            EXPECT_EQ(bool(hCar), target != Body);
            if (hFloor) {
                EXPECT_EQ(floorRec->collisionEnter + floorRec->triggerEnter, 1);
            }
            if (hCar) {
                EXPECT_EQ(carRec->collisionEnter + carRec->triggerEnter, 0);
            }
            if (hBumper) {
                EXPECT_EQ(bumperRec->collisionEnter + bumperRec->triggerEnter, 0);
            }
            steps(3);
        }
    }
}

// A body asleep costs nothing, and its pairs are held, not ended: no stay
// while it sleeps, no exit for falling asleep, no second enter on waking.
TEST_F(ContactsTest, SleepingBodyHoldsItsContactsWithoutReports) {
    ground();
    GameObject* b = box("Box", {0, 0.5f, 0});
    auto* rec = b->addComponent<ContactRecorder>();
    auto* rb = b->getComponent<Rigidbody>();
    steps(200);  // settles, then falls asleep by itself
    ASSERT_TRUE(rb->isSleeping());
    ASSERT_EQ(rec->collisionEnter, 1);
    int stays = rec->collisionStay;
    steps(50);
    EXPECT_EQ(rec->collisionStay, stays);
    EXPECT_EQ(rec->collisionExit, 0);
    rb->addForce({0, 0, 50.0f});  // nudged along the ground: awake, still touching
    steps(5);
    EXPECT_FALSE(rb->isSleeping());
    EXPECT_EQ(rec->collisionEnter, 1);
    EXPECT_EQ(rec->collisionStay, stays + 5);
    rb->sleep();
    steps(5);
    rb->setPosition({0, 5, 0});  // lifted off while asleep: it wakes, and leaves
    steps(2);
    EXPECT_EQ(rec->collisionExit, 1);
    EXPECT_EQ(rec->collisionEnter, 1);
}

// A hidden world object: a trigger on a kinematic body put to sleep. It
// pairs with nothing static while it stands (the verges of a city hold
// thousands), still feels a car drive through it, and pairs again once moved.
TEST_F(ContactsTest, SleepingKinematicTriggerFeelsCarsButNoSceneryUntilMoved) {
    GameObject* zone = staticBox("Zone", {0, 0, 0}, {10, 4, 10}, true);
    auto* zoneRec = zone->addComponent<ContactRecorder>();
    GameObject* fence = GameObject::create("Fence");
    fence->transform()->setPosition({0, 0, 2});
    auto* box = fence->addComponent<BoxCollider>();
    box->setSize({2, 1, 0.2f});
    box->setIsTrigger(true);
    auto* body = fence->addComponent<Rigidbody>();
    body->setIsKinematic(true);
    body->setConstraints(FreezeAll);
    body->sleep();  // asked before it joins: it joins asleep
    auto* fenceRec = fence->addComponent<ContactRecorder>();
    steps(5);
    EXPECT_TRUE(body->isSleeping());
    EXPECT_EQ(fenceRec->triggerEnter, 0);  // the static zone it stands in
    EXPECT_EQ(zoneRec->triggerEnter, 0);

    GameObject* car = this->box("Car", {-8, 0, 2});
    auto* carBody = car->getComponent<Rigidbody>();
    carBody->setUseGravity(false);
    auto* carRec = car->addComponent<ContactRecorder>();
    steps(1);
    carBody->setVelocity({8, 0, 0});
    steps(150);  // through the fence and out of the zone's far side
    EXPECT_EQ(fenceRec->triggerEnter, 1);
    EXPECT_EQ(fenceRec->triggerExit, 1);
    EXPECT_EQ(carRec->events.front(), "trigger enter Zone");
    EXPECT_TRUE(body->isSleeping());

    fence->transform()->setPosition({1, 0, 2});  // moved: awake, and it meets the zone
    steps(2);
    EXPECT_FALSE(body->isSleeping());
    EXPECT_EQ(fenceRec->triggerEnter, 2);
    EXPECT_EQ(fenceRec->events.back(), "trigger enter Zone");
}

}  // namespace
}  // namespace physics_test
