/*
 * Checks transforms by small poses that can be worked out by hand: composing through parents,
 * changing parents, moving and turning, sibling order and long runs of rotation. The tests set a
 * local or world value, read the other form back and compare. Parents turned by 90 degrees swap
 * axes, so a wrong order of scale, rotation and translation shows as a wrong coordinate. Most need
 * no frames, because poses are current as soon as they are read.
 */
#include "tests/engine/scene/scene_fixture.h"

using namespace engine;
using namespace scene_test;

TEST_F(SceneTest, WorldPoseComposesThroughParents) {
    GameObject* parent = GameObject::create("parent");
    Transform* p = parent->transform();
    p->setPosition({10, 0, 0});
    p->setRotation(Quaternion::euler(0, 90, 0));  // local z now points along world x
    p->setLocalScale({2, 2, 2});
    GameObject* child = GameObject::create("child", p);
    Transform* c = child->transform();
    c->setLocalPosition({0, 0, 1});

    // Scale comes first, then rotation, then translation: (0, 0, 1) grows to (0, 0, 2), turns to
    // (2, 0, 0) and moves to (12, 0, 0).
    EXPECT_EQ(c->position(), Vector3(12, 0, 0));
    EXPECT_EQ(c->forward(), Vector3(1, 0, 0));
    EXPECT_EQ(p->transformPoint({0, 1, 0}), Vector3(10, 2, 0));
    EXPECT_EQ(p->inverseTransformPoint({12, 0, 0}), Vector3(0, 0, 1));
    // A direction is only rotated and keeps its length. transformVector below also applies the
    // scale, hence 2, and neither adds the position.
    EXPECT_EQ(p->transformDirection({0, 0, 1}), Vector3(1, 0, 0));
    EXPECT_EQ(p->inverseTransformDirection({1, 0, 0}), Vector3(0, 0, 1));
    EXPECT_EQ(p->transformVector({0, 0, 1}), Vector3(2, 0, 0));
    EXPECT_EQ(c->lossyScale(), Vector3(2, 2, 2));
    Vector4 m = c->localToWorldMatrix() * Vector4(0, 0, 0, 1);
    EXPECT_EQ(Vector3(m.x, m.y, m.z), Vector3(12, 0, 0));

    c->setPosition({10, 0, 4});
    // Relative to the parent the point is (0, 0, 4). Undoing the turn gives (-4, 0, 0), and
    // dividing by the scale of 2 gives (-2, 0, 0).
    EXPECT_EQ(c->localPosition(), Vector3(-2, 0, 0));
    c->setRotation(Quaternion::identity());
    // To face the world axes under a parent turned by 90 degrees, the child has to hold the
    // opposite turn.
    EXPECT_EQ(c->localRotation(), Quaternion::euler(0, -90, 0));
}

TEST_F(SceneTest, ReparentingKeepsWorldPoseOrLocalPoseAsAsked) {
    GameObject* a = GameObject::create("a");
    a->transform()->setPosition({5, 0, 0});
    GameObject* b = GameObject::create("b");
    b->transform()->setPosition({1, 1, 1});

    // By default the world pose is kept, so the local position becomes 1 - 5 = -4 on x.
    b->transform()->setParent(a->transform());
    EXPECT_EQ(b->transform()->position(), Vector3(1, 1, 1));
    EXPECT_EQ(b->transform()->localPosition(), Vector3(-4, 1, 1));
    // With false the local values stay and the world pose follows: -4 on x without a parent, and 5
    // - 4 = 1 back under a.
    b->transform()->setParent(nullptr, false);
    EXPECT_EQ(b->transform()->position(), Vector3(-4, 1, 1));
    b->transform()->setParent(a->transform(), false);
    EXPECT_EQ(b->transform()->position(), Vector3(1, 1, 1));

    LogCapture log;
    a->transform()->setParent(b->transform());  // a cycle is refused
    EXPECT_EQ(a->transform()->parent(), nullptr);
    EXPECT_TRUE(log.contains("child of itself"));
}

TEST_F(SceneTest, ReparentingUnderAnInactiveObjectDeactivates) {
    GameObject* off = GameObject::create("off");
    off->setActive(false);
    GameObject* go = GameObject::create("mover");
    go->addComponent<Recorder>();
    // Drops the notes from adding the component, so the final comparison sees just the two parent
    // changes.
    events().clear();
    go->transform()->setParent(off->transform());
    EXPECT_FALSE(go->activeInHierarchy());
    go->transform()->setParent(nullptr);
    EXPECT_TRUE(go->activeInHierarchy());
    EXPECT_EQ(events(), (std::vector<std::string>{"mover.onDisable", "mover.onEnable"}));
}

TEST_F(SceneTest, MovesRotationsAndSiblings) {
    GameObject* go = GameObject::create("m");
    Transform* t = go->transform();
    t->rotate({0, 90, 0});
    t->translate({0, 0, 1});  // self space: along the turned forward
    EXPECT_EQ(t->position(), Vector3(1, 0, 0));
    t->translate({0, 0, 1}, Space::World);
    EXPECT_EQ(t->position(), Vector3(1, 0, 1));
    t->lookAt(Vector3(1, 0, 5));
    EXPECT_EQ(t->forward(), Vector3(0, 0, 1));
    t->rotateAround(Vector3::zero, Vector3::up, 90);
    // A quarter turn about the up axis takes x to -z and z to x, so (1, 0, 1) becomes (1, 0, -1).
    EXPECT_EQ(t->position(), Vector3(1, 0, -1));
    EXPECT_EQ(t->forward(), Vector3(1, 0, 0));

    GameObject* c1 = GameObject::create("c1", t);
    GameObject* c2 = GameObject::create("c2", t);
    c2->transform()->setAsFirstSibling();
    EXPECT_EQ(t->getChild(0), c2->transform());
    EXPECT_EQ(c1->transform()->getSiblingIndex(), 1);
    EXPECT_EQ(t->find("c1"), c1->transform());
    // Detached children are not destroyed: c1 is still there, without a parent.
    t->detachChildren();
    EXPECT_EQ(t->childCount(), 0);
    EXPECT_EQ(c1->transform()->parent(), nullptr);
}

TEST_F(SceneTest, RotatingEveryStepKeepsTheRotationUnitLength) {
    Transform* wheel = GameObject::create("wheel")->transform();
    Transform* spinner = GameObject::create("spinner")->transform();
    spinner->setParent(wheel);
    for (int i = 0; i < 200000; ++i) {
        wheel->rotate(Vector3(0.37f, 13.1f, 2.9f));
        // A world-space turn under a parent that is itself turning, so the local rotation has to
        // be worked out from the parent's each time. Rounding errors from 200000 such steps would
        // add up if the length were not corrected.
        spinner->rotate(Vector3(1, 2, 3).normalized(), 7.3f, Space::World);
    }
    for (Transform* t : {wheel, spinner}) {
        Quaternion q = t->localRotation();
        // The dot product of a quaternion with itself is its squared length, so 1 means unit
        // length without a square root.
        EXPECT_NEAR(Quaternion::dot(q, q), 1.0f, 1e-5f);
    }
    // A unit rotation keeps lengths: a child one unit out stays one unit out.
    EXPECT_NEAR((wheel->transformPoint(Vector3::forward) - wheel->position()).magnitude(), 1.0f, 1e-5f);
}
