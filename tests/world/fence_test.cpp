// Breakable fences and trees: a hard enough hit knocks them over (a tree
// slowing the car), hidden ones are weightless kinematic triggers, and the
// garage stands them up again.

#include "content/src/vehicles/car_template.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody.h"
#include "tests/world/world_fixture.h"
#include "world/fence_collider.h"

namespace world_test {
namespace {

class FenceTest : public WorldTest {
protected:
    const Vector3 spot{300, 0, 330};

    void SetUp() override {
        WorldTest::SetUp();
        car_template::buildFlatTestGround(600.0f)->transform()->setPosition({300, -0.5f, 300});
        look(spot + Vector3(0, 3, -20));
    }

    // A picket across +z (5.2 m along x), or a tree, at the spot.
    FenceCollider* place(bool tree) {
        GameObject* go = GameObject::create(tree ? "tree" : "fence");
        go->transform()->setPosition(spot);
        auto* box = go->addComponent<BoxCollider>();
        box->setCenter(tree ? Vector3(0, 1.2f, 0) : Vector3(0, 0.65f, 0));
        box->setSize(tree ? Vector3(0.45f, 2.0f, 0.45f) : Vector3(5.0f, 0.9f, 0.25f));
        auto* body = go->addComponent<Rigidbody>();
        body->setMass(tree ? 120.0f : 40.0f);
        auto* fence = go->addComponent<FenceCollider>();
        fence->isTree = tree;
        steps(2);
        return fence;
    }

    // A heavy box sliding along +z without friction or gravity, its collider
    // on a child as a car's is, a metre short of the fence: it arrives at the
    // speed it was given.
    void rollInto(float speed) {
        if (!rammer) {
            GameObject* go = GameObject::create("rammer");
            auto* body = go->addComponent<Rigidbody>();
            body->setMass(1200.0f);
            body->setUseGravity(false);
            body->setFreezeRotation(true);
            GameObject* box = GameObject::create("CollidersBox", go->transform());
            box->addComponent<BoxCollider>()->setSize({1.8f, 0.7f, 3.9f});
            rammer = body;
        }
        rammer->transform()->setPositionAndRotation(spot + Vector3(0, 0.8f, -3.2f), Quaternion::identity());
        rammer->setVelocity({0, 0, speed});
        rammer->setAngularVelocity(Vector3::zero);
    }

    // Steps until the fence is knocked over (or `limit` steps); the rammer's
    // speed along +z right after the step that did it.
    float runUntilKnocked(FenceCollider* fence, int limit = 40) {
        for (int i = 0; i < limit && !fence->bumbled; ++i) steps(1);
        return rammer->velocity().z;
    }

    Rigidbody* rammer = nullptr;
};

TEST_F(FenceTest, AStandingShownFenceIsSolidFrozenAndAsleep) {
    FenceCollider* fence = place(false);
    ASSERT_TRUE(fence->currentlyEnabled());
    // Changing its shape from a trigger to a solid wakes what rests beside
    // it; it is back asleep once the physics sees it has not moved.
    for (int i = 0; i < 150 && !fence->body()->isSleeping(); ++i) steps(1);
    EXPECT_FALSE(fence->body()->isKinematic());
    EXPECT_FALSE(fence->coll()->isTrigger());
    EXPECT_EQ(fence->body()->constraints(), engine::FreezeAll);
    EXPECT_TRUE(fence->body()->isSleeping());
    EXPECT_TRUE(fence->gameObject()->activeSelf());
}

TEST_F(FenceTest, ASlowTouchIsLoggedAndAHardHitKnocksAFenceOverKeepingTheCarsSpeed) {
    FenceCollider* fence = place(false);
    LogCapture log;
    rollInto(5.0f);
    steps(40);
    EXPECT_FALSE(fence->bumbled);
    EXPECT_FALSE(FenceCollider::pendingHit);
    EXPECT_EQ(log.count("try fuckin harder "), 1u);
    EXPECT_TRUE(log.contains(" VS 30"));

    rollInto(6.0f);
    const float after = runUntilKnocked(fence);
    ASSERT_TRUE(fence->bumbled);
    EXPECT_TRUE(FenceCollider::pendingHit);
    EXPECT_NEAR(after, 6.0f, 0.4f) << "a fence does not slow the car";
    EXPECT_FALSE(fence->body()->isKinematic());
    EXPECT_FALSE(fence->coll()->isTrigger());
    EXPECT_EQ(fence->body()->constraints(), engine::RigidbodyConstraintsNone);
    steps(50);
    EXPECT_GT(Vector3::distance(fence->transform()->position(), spot), 0.3f) << "it was pushed over";
}

TEST_F(FenceTest, ATreeKnockedOverHalvesTheHittersSpeed) {
    FenceCollider* tree = place(true);
    rollInto(12.0f);
    const float after = runUntilKnocked(tree);
    ASSERT_TRUE(tree->bumbled);
    EXPECT_NEAR(after, 6.0f, 0.5f);
}

TEST_F(FenceTest, HiddenFencesAndTreesAreFrozenSleepingKinematicTriggers) {
    for (bool isTree : {false, true}) {
        FenceCollider* fence = place(isTree);
        look({1100, 3, 1100});
        steps(116);  // past the 2.28 s keep-alive
        ASSERT_FALSE(fence->currentlyEnabled()) << isTree;
        Rigidbody* body = fence->body();
        EXPECT_TRUE(body->isKinematic()) << isTree;
        EXPECT_TRUE(fence->coll()->isTrigger()) << isTree;
        EXPECT_EQ(body->constraints(), engine::FreezeAll) << isTree;
        EXPECT_TRUE(body->isSleeping()) << isTree;
        EXPECT_EQ(body->solverIterations(), 2) << isTree;
        EXPECT_EQ(body->solverVelocityIterations(), 2) << isTree;
        EXPECT_TRUE(fence->gameObject()->activeSelf()) << "only its look and physics change";
        Object::destroyImmediate(fence->gameObject());
        look(spot + Vector3(0, 3, -20));
        steps(2);
    }
}

TEST_F(FenceTest, AKnockedOverFenceLiesWhereItFellUntilTheGarageStandsItUp) {
    FenceCollider* fence = place(false);
    rollInto(9.0f);
    runUntilKnocked(fence);
    ASSERT_TRUE(fence->bumbled);
    rammer->transform()->setPosition(spot + Vector3(40, 0.8f, -40));
    rammer->setVelocity(Vector3::zero);
    steps(60);
    const Vector3 fallen = fence->transform()->position();

    // Hidden and shown again: still a free body lying where it fell.
    look({1100, 3, 1100});
    steps(120);
    EXPECT_FALSE(fence->body()->isKinematic());
    EXPECT_EQ(fence->body()->constraints(), engine::RigidbodyConstraintsNone);
    look(spot + Vector3(0, 3, -20));
    steps(2);
    EXPECT_LT(Vector3::distance(fence->transform()->position(), fallen), 0.5f);

    CObjectManager::RestoreStuff();
    EXPECT_FALSE(fence->bumbled);
    EXPECT_EQ(fence->transform()->position(), spot);
    EXPECT_LT(Quaternion::angle(fence->transform()->rotation(), Quaternion::identity()), 0.01f);
    EXPECT_TRUE(fence->coll()->isTrigger()) << "a car passes through until its cell changes state";
    EXPECT_FALSE(fence->body()->isKinematic());
    EXPECT_EQ(fence->body()->constraints(), engine::FreezeAll);

    look({1100, 3, 1100});
    steps(120);
    look(spot + Vector3(0, 3, -20));
    steps(2);
    EXPECT_FALSE(fence->coll()->isTrigger()) << "solid again once its cell came back";
}

TEST_F(FenceTest, AStrikeWithoutACollisionKnocksItOverForNobodysCombo) {
    FenceCollider* tree = place(true);
    rollInto(8.0f);
    tree->strike();
    EXPECT_TRUE(tree->bumbled);
    EXPECT_FALSE(FenceCollider::pendingHit);
    EXPECT_FALSE(tree->body()->isKinematic());
    EXPECT_NEAR(rammer->velocity().z, 8.0f, 1e-4f);
}

}  // namespace
}  // namespace world_test
