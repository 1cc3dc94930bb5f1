// Scene queries: rays, sweeps and overlaps with layer masks and the trigger
// choice; mesh colliders and replacing their mesh.

#include <algorithm>
#include <cmath>

#include "tests/engine/physics/physics_fixture.h"

namespace physics_test {
namespace {

using QueriesTest = PhysicsTest;

// A flat square of two triangles at height y, wound to face up.
MeshCollider* floorMesh(const std::string& name, float y, float half) {
    GameObject* o = GameObject::create(name);
    auto* mc = o->addComponent<MeshCollider>();
    EXPECT_TRUE(mc->setMesh({{-half, y, -half}, {-half, y, half}, {half, y, half}, {half, y, -half}}, {0, 1, 2, 0, 2, 3}));
    return mc;
}

TEST_F(QueriesTest, RaycastFindsNearestWithMasksAndTriggerChoice) {
    GameObject* wall = staticBox("Wall", {0, 0, 10}, {4, 4, 1});
    GameObject* zone = staticBox("Zone", {0, 0, 5}, {4, 4, 1}, true);
    GameObject* far = staticBox("Far", {0, 0, 20}, {4, 4, 1});
    far->setLayer(8);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, &hit));
    EXPECT_EQ(hit.collider->gameObject(), zone);  // triggers count by default
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_EQ(hit.point, Vector3(0, 0, 4.5f));
    EXPECT_EQ(hit.normal, Vector3(0, 0, -1));

    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, &hit, 100.0f, Physics::kDefaultRaycastLayers,
                                 QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->gameObject(), wall);
    Physics::setQueriesHitTriggers(false);
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, &hit));
    EXPECT_EQ(hit.collider->gameObject(), wall);

    // Only layer 8.
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, &hit, 100.0f, 1u << 8));
    EXPECT_EQ(hit.collider->gameObject(), far);
    // Too short, a zero direction, or the "Ignore Raycast" layer: nothing.
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 4.0f));
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 0}, 100.0f));
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, std::nanf("")}, 100.0f));
    wall->setLayer(2);
    far->setLayer(2);
    steps(1);  // layer changes are taken up at the next step
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 100.0f));
}

TEST_F(QueriesTest, RaycastAllSortsByDistanceAndSkipsOwnBodyPartsNowhere) {
    staticBox("C", {0, 0, 30}, {2, 2, 2});
    staticBox("A", {0, 0, 10}, {2, 2, 2});
    box("B", {0, 0, 20}, {2, 2, 2})->getComponent<Rigidbody>()->setUseGravity(false);
    auto hits = Physics::raycastAll({0, 0, 0}, {0, 0, 1}, 100.0f);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].collider->name(), "A");
    EXPECT_EQ(hits[1].collider->name(), "B");
    EXPECT_EQ(hits[2].collider->name(), "C");
    EXPECT_NE(hits[1].rigidbody(), nullptr);
    EXPECT_EQ(hits[0].rigidbody(), nullptr);
}

TEST_F(QueriesTest, SphereCastAndOverlapSphere) {
    staticBox("Wall", {0, 0, 10}, {4, 4, 1});
    staticBox("Side", {3, 0, 0}, {1, 1, 1});
    GameObject* zone = staticBox("Zone", {-3, 0, 0}, {1, 1, 1}, true);
    RaycastHit hit;
    ASSERT_TRUE(Physics::sphereCast({0, 0, 0}, 1.0f, {0, 0, 1}, &hit, 50.0f));
    EXPECT_EQ(hit.collider->name(), "Wall");
    EXPECT_NEAR(hit.distance, 8.5f, 0.05f);
    EXPECT_NEAR(hit.point.z, 9.5f, 0.05f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 0.01f);
    // The ray alone misses the side box; a fat sphere grazes it.
    EXPECT_FALSE(Physics::raycast({0, 0, -5}, {0, 0, 1}, 6.0f, Physics::kDefaultRaycastLayers,
                                  QueryTriggerInteraction::Ignore));
    ASSERT_TRUE(Physics::sphereCast({0, 0, -5}, 2.6f, {0, 0, 1}, &hit, 6.0f, Physics::kDefaultRaycastLayers,
                                    QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->name(), "Side");

    auto found = Physics::overlapSphere({0, 0, 0}, 2.7f);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NE(std::find(found.begin(), found.end(), zone->getComponent<Collider>()), found.end());
    found = Physics::overlapSphere({0, 0, 0}, 2.7f, Physics::kAllLayers, QueryTriggerInteraction::Ignore);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->name(), "Side");
    EXPECT_TRUE(Physics::overlapSphere({0, 0, 0}, 1.0f).empty());
    EXPECT_FALSE(Physics::checkSphere({0, 0, 0}, 1.0f));
}

// Per-step callers keep one vector: each call replaces what it held (a stale
// hit from the last step would read as a fresh one) and reuses its storage.
TEST_F(QueriesTest, QueriesIntoCallerStorageMatchTheReturningFormsAndReuseTheVector) {
    staticBox("A", {0, 0, 10}, {2, 2, 2});
    staticBox("B", {0, 0, 20}, {2, 2, 2});
    staticBox("Zone", {0, 0, 2}, {1, 1, 1}, true);

    std::vector<RaycastHit> hits;
    hits.reserve(8);
    const RaycastHit* storage = hits.data();
    ASSERT_EQ(Physics::raycastAll({0, 0, 0}, {0, 0, 1}, hits, 100.0f), 3);
    auto returned = Physics::raycastAll({0, 0, 0}, {0, 0, 1}, 100.0f);
    ASSERT_EQ(returned.size(), hits.size());
    for (size_t i = 0; i < hits.size(); ++i) {
        EXPECT_EQ(hits[i].collider, returned[i].collider);
        EXPECT_FLOAT_EQ(hits[i].distance, returned[i].distance);
    }
    EXPECT_EQ(Physics::raycastAll({0, 0, 0}, {0, 0, 1}, hits, 100.0f, Physics::kDefaultRaycastLayers,
                                  QueryTriggerInteraction::Ignore), 2);
    EXPECT_EQ(hits[0].collider->name(), "A");
    EXPECT_EQ(Physics::raycastAll({0, 0, 0}, {0, 0, -1}, hits, 100.0f), 0);
    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(hits.data(), storage);

    std::vector<Collider*> found{nullptr, nullptr, nullptr};
    EXPECT_EQ(Physics::overlapSphere({0, 0, 10}, 1.5f, found), 1);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->name(), "A");
    EXPECT_EQ(Physics::overlapSphere({0, 0, 2}, 0.2f, found, Physics::kAllLayers, QueryTriggerInteraction::Ignore), 0);
    EXPECT_TRUE(found.empty());
    EXPECT_TRUE(Physics::checkSphere({0, 0, 2}, 0.2f));
}

TEST_F(QueriesTest, MeshColliderIsOneSidedForRaysAndItsMeshCanBeReplaced) {
    MeshCollider* mc = floorMesh("Floor", 0.0f, 10.0f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({1, 5, 1}, {0, -1, 0}, &hit));
    EXPECT_NEAR(hit.distance, 5.0f, 1e-3f);
    EXPECT_EQ(hit.normal, Vector3(0, 1, 0));
    EXPECT_GE(hit.triangleIndex, 0);
    EXPECT_FALSE(Physics::raycast({1, -5, 1}, {0, 1, 0}, 100.0f));  // from below: the back face

    // A dented replacement, one metre lower.
    ASSERT_TRUE(mc->setMesh({{-10, -1, -10}, {-10, -1, 10}, {10, -1, 10}, {10, -1, -10}}, {0, 1, 2, 0, 2, 3}));
    ASSERT_TRUE(Physics::raycast({1, 5, 1}, {0, -1, 0}, &hit));
    EXPECT_NEAR(hit.distance, 6.0f, 1e-3f);

    LogCapture log;
    EXPECT_FALSE(mc->setMesh({{0, 0, 0}}, {0, 0, 1}));
    EXPECT_FALSE(mc->setMesh({{0, 0, 0}, {1, 0, 0}}, {0, 1}));
    EXPECT_EQ(log.count("MeshCollider"), 2u);
    ASSERT_TRUE(Physics::raycast({1, 5, 1}, {0, -1, 0}, &hit));  // the old mesh stays
    EXPECT_NEAR(hit.distance, 6.0f, 1e-3f);

    // Bodies land on it and rest.
    GameObject* b = box("Box", {0, 2, 0});
    steps(100);
    EXPECT_NEAR(b->transform()->position().y, -0.5f, 0.03f);
}

TEST_F(QueriesTest, ConvexMeshOnAMovingBodyAndScaledShapes) {
    ground();
    GameObject* rock = GameObject::create("Rock");
    rock->transform()->setPosition({0, 3, 0});
    auto* mc = rock->addComponent<MeshCollider>();
    mc->setConvex(true);
    std::vector<Vector3> v;
    for (int i = 0; i < 8; ++i) v.push_back({(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f});
    ASSERT_TRUE(mc->setMesh(v, {}));
    rock->addComponent<Rigidbody>();
    GameObject* big = GameObject::create("Big");
    big->transform()->setPosition({5, 3, 0});
    big->transform()->setLocalScale({2, 2, 2});
    big->addComponent<SphereCollider>();
    big->addComponent<Rigidbody>();
    steps(120);
    EXPECT_NEAR(rock->transform()->position().y, 0.5f, 0.05f);
    EXPECT_NEAR(big->transform()->position().y, 1.0f, 0.05f);  // radius 0.5 scaled by 2
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

TEST_F(PhysicsTest, DisabledCollidersLeaveTheWorldAndComeBack) {
    GameObject* wall = staticBox("Wall", {0, 0, 10}, {4, 4, 1});
    auto* c = wall->getComponent<Collider>();
    EXPECT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 100.0f));
    c->setEnabled(false);
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 100.0f));
    c->setEnabled(true);
    EXPECT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 100.0f));
    wall->setActive(false);
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 100.0f));
    wall->setActive(true);
    // A static collider moved by its transform is found where it now is.
    wall->transform()->setPosition({0, 0, 30});
    steps(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, &hit, 100.0f));
    EXPECT_NEAR(hit.distance, 29.5f, 1e-3f);
}

// Scenery is moved through any transform above it, by scale as well as by
// pose; the next step finds it where it is. A wall 5 levels deep, so that a
// chain longer than the world keeps per collider is covered as well.
TEST_F(PhysicsTest, SceneryFollowsEveryChangeUpItsTransformChain) {
    struct Case {
        const char* name;
        int level;      // 0: the wall's own transform, 5: the top of the chain
        int change;     // 0 move, 1 scale, 2 re-parent to the root
        float distance; // to the wall's face along +z from the origin after the change
    };
    const Case cases[] = {
        // Scaled 6 times about its own centre at z = 5: the face comes to z = 2.
        {"own move", 0, 0, 19.5f},      {"own scale", 0, 1, 2.0f}, {"parent move", 1, 0, 19.5f},
        {"parent scale", 1, 1, 2.0f},   {"top move", 5, 0, 19.5f}, {"top scale", 5, 1, 2.0f},
        {"level 4 scale", 4, 1, 2.0f},  {"re-parented", 0, 2, 19.5f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Engine::resetForTests();
        PhysicsWorld::install();
        std::vector<Transform*> chain;  // top first
        Transform* parent = nullptr;
        for (int i = 0; i < 5; ++i) {
            GameObject* g = GameObject::create("Level" + std::to_string(i), parent);
            if (i == 0) g->transform()->setPosition({0, 0, 5});
            parent = g->transform();
            chain.push_back(parent);
        }
        GameObject* wall = GameObject::create("Wall", parent);
        wall->addComponent<BoxCollider>()->setSize({4, 4, 1});
        chain.push_back(wall->transform());
        steps(2);
        RaycastHit hit;
        ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, &hit, 100.0f));
        EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
        Transform* t = chain[static_cast<size_t>(5 - k.level)];
        if (k.change == 0) t->setLocalPosition(t->localPosition() + Vector3(0, 0, 15));
        if (k.change == 1) t->setLocalScale({6, 6, 6});
        if (k.change == 2) {
            GameObject* other = GameObject::create("Other");
            other->transform()->setPosition({0, 0, 20});
            wall->transform()->setParent(other->transform(), false);  // same local pose, new parent
        }
        steps(1);
        ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, &hit, 100.0f));
        EXPECT_NEAR(hit.distance, k.distance, 1e-3f);
    }
}

// The parts of a body follow their transforms too: a part moved or scaled on
// the body, or the body scaled, is where it now is at the next step.
TEST_F(PhysicsTest, BodyPartsFollowTheirTransforms) {
    enum Change { MovePart, ScalePart, ScaleBody, MoveMount, PartLayer };
    for (Change change : {MovePart, ScalePart, ScaleBody, MoveMount, PartLayer}) {
        SCOPED_TRACE(int(change));
        Engine::resetForTests();
        PhysicsWorld::install();
        GameObject* car = GameObject::create("Car");
        car->transform()->setPosition({0, 0, 10});
        car->addComponent<Rigidbody>()->setUseGravity(false);
        GameObject* mount = GameObject::create("Mount", car->transform());
        GameObject* part = GameObject::create("Part", mount->transform());
        part->addComponent<BoxCollider>();  // 1 m cube at z = 10
        steps(2);
        RaycastHit hit;
        ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, &hit, 100.0f));
        EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
        float expected = 9.5f;
        if (change == MovePart) part->transform()->setLocalPosition({0, 0, -2}), expected = 7.5f;
        if (change == ScalePart) part->transform()->setLocalScale({3, 3, 3}), expected = 8.5f;
        if (change == ScaleBody) car->transform()->setLocalScale({3, 3, 3}), expected = 8.5f;
        if (change == MoveMount) mount->transform()->setLocalPosition({0, 0, 4}), expected = 13.5f;
        if (change == PartLayer) part->setLayer(8);
        steps(1);
        if (change == PartLayer) {
            EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 100.0f, ~(1u << 8)));
            EXPECT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 100.0f, 1u << 8));
            continue;
        }
        ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, &hit, 100.0f));
        EXPECT_NEAR(hit.distance, expected, 1e-3f);
        EXPECT_NEAR(car->transform()->position().z, 10.0f, 1e-4f);  // the body itself stays put
    }
}

// Colliders and wheels belong to the nearest body above them that is in the
// world, whichever came first, and move on when bodies come and go.
TEST_F(PhysicsTest, CollidersAndWheelsFollowTheNearestBody) {
    GameObject* truck = GameObject::create("Truck");
    GameObject* cab = GameObject::create("Cab", truck->transform());
    GameObject* trailer = GameObject::create("Trailer", truck->transform());
    GameObject* axle = GameObject::create("Axle", trailer->transform());
    auto* cabBox = cab->addComponent<BoxCollider>();
    auto* trailerBox = axle->addComponent<BoxCollider>();
    auto* wheel = axle->addComponent<WheelCollider>();
    GameObject* lamp = staticBox("Lamp", {30, 0, 0}, {1, 1, 1});
    EXPECT_EQ(cabBox->attachedRigidbody(), nullptr);
    auto* truckBody = truck->addComponent<Rigidbody>();
    EXPECT_EQ(cabBox->attachedRigidbody(), truckBody);
    EXPECT_EQ(trailerBox->attachedRigidbody(), truckBody);
    EXPECT_EQ(wheel->attachedRigidbody(), truckBody);
    auto* trailerBody = trailer->addComponent<Rigidbody>();
    EXPECT_EQ(cabBox->attachedRigidbody(), truckBody);
    EXPECT_EQ(trailerBox->attachedRigidbody(), trailerBody);
    EXPECT_EQ(wheel->attachedRigidbody(), trailerBody);
    EXPECT_EQ(lamp->getComponent<Collider>()->attachedRigidbody(), nullptr);
    // Re-parenting moves a collider between scenery and bodies at the next step.
    lamp->transform()->setParent(cab->transform());
    cab->transform()->setParent(nullptr);
    steps(1);
    EXPECT_EQ(lamp->getComponent<Collider>()->attachedRigidbody(), nullptr);
    EXPECT_EQ(cabBox->attachedRigidbody(), nullptr);
    cab->transform()->setParent(trailer->transform());
    steps(1);
    EXPECT_EQ(lamp->getComponent<Collider>()->attachedRigidbody(), trailerBody);
    EXPECT_EQ(cabBox->attachedRigidbody(), trailerBody);
    destroyImmediate(trailerBody);
    EXPECT_EQ(trailerBox->attachedRigidbody(), truckBody);
    EXPECT_EQ(wheel->attachedRigidbody(), truckBody);
    destroyImmediate(truckBody);
    EXPECT_EQ(cabBox->attachedRigidbody(), nullptr);
    EXPECT_EQ(lamp->getComponent<Collider>()->attachedRigidbody(), nullptr);
    EXPECT_EQ(wheel->attachedRigidbody(), nullptr);
    steps(1);
}

TEST_F(PhysicsTest, InstantiatedCarGetsItsOwnBodyAndWheels) {
    ground(200.0f);
    GameObject* car = GameObject::create("Car");
    car->transform()->setPosition({0, 0.55f, 0});
    auto* rb = car->addComponent<Rigidbody>();
    rb->setMass(1200.0f);
    auto* chassis = car->addComponent<BoxCollider>();
    chassis->setCenter({0, 0.5f, 0});
    chassis->setSize({1.8f, 0.5f, 4.0f});
    const Vector3 at[4] = {{-0.8f, 0, 1.4f}, {0.8f, 0, 1.4f}, {-0.8f, 0, -1.4f}, {0.8f, 0, -1.4f}};
    for (const Vector3& p : at) {
        GameObject* w = GameObject::create("Wheel", car->transform());
        w->transform()->setLocalPosition(p);
        w->addComponent<WheelCollider>()->setRadius(0.35f);
    }
    GameObject* copy = Object::instantiate(car, Vector3(10, 0.55f, 0), Quaternion::identity());
    ASSERT_NE(copy, nullptr);
    steps(200);
    auto* copyBody = copy->getComponent<Rigidbody>();
    EXPECT_NE(copyBody, rb);
    EXPECT_FLOAT_EQ(copyBody->mass(), 1200.0f);
    for (WheelCollider* w : copy->getComponentsInChildren<WheelCollider>()) {
        EXPECT_EQ(w->attachedRigidbody(), copyBody);
        EXPECT_TRUE(w->isGrounded());
        EXPECT_NEAR(w->sprungMass(), 300.0f, 0.5f);
    }
    EXPECT_NEAR(copy->transform()->position().y, 0.5f, 0.01f);
    EXPECT_NEAR(copy->transform()->position().x, 10.0f, 0.01f);
    EXPECT_NEAR(car->transform()->position().x, 0.0f, 0.01f);
}

}  // namespace
}  // namespace physics_test
