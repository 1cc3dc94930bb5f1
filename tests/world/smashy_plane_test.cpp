// The smashable plane: what its triggers break and for whom, a part broken
// twice, a part with a body of its own, and a part the grid removed since.

#include <gtest/gtest.h>

#include "engine/physics/rigidbody.h"
#include "tests/world/package_fixture.h"
#include "world/c_destroy.h"
#include "world/smashy_plane.h"

namespace world_test {
namespace {

// Builds a plane from three child parts and breaks them, either by calling a trigger's
// onTriggerEnter directly or through the plane's own smash methods. Calling the handler by hand
// means no car has to be driven into a box. The plane holds its parts by Handle, so a part
// destroyed elsewhere reads as empty and does not dangle. SetUp runs one frame after building,
// before a test breaks anything.
class SmashyPlaneTest : public PackageTest {
protected:
    void SetUp() override {
        PackageTest::SetUp();
        GameObject* go = GameObject::create("plane");
        go->transform()->setPosition(spot);
        plane = go->addComponent<SmashyPlane>();
        // Pairs a part with the plane's member that must refer to it, as a pointer to member, so
        // that one loop both builds the part and links it.
        const struct {
            const char* name;
            Vector3 at;
            Handle<GameObject> SmashyPlane::*slot;
        } parts[] = {{"wing_left", {-4, 2, 0}, &SmashyPlane::leftWing},
                     {"wing_right", {4, 2, 0}, &SmashyPlane::rightWing},
                     {"body", {0, 1.7f, 0}, &SmashyPlane::body}};
        for (const auto& p : parts) {
            GameObject* part = GameObject::create(p.name, go->transform());
            part->transform()->setLocalPosition(p.at);
            part->addComponent<BoxCollider>()->setSize({3, 0.2f, 2});
            // broken() reads child 0 of a part, so a part needs this child before it can be
            // checked.
            GameObject::create("detail", part->transform());
            plane->*p.slot = part;
        }
        steps(1);
    }

    SmashyplaneTrigger* trigger(bool left, bool right, bool body) {
        GameObject* go = GameObject::create("trigger", plane->transform());
        go->addComponent<BoxCollider>()->setIsTrigger(true);
        auto* t = go->addComponent<SmashyplaneTrigger>();
        t->myParent = plane;
        t->isLeft = left;
        t->isRight = right;
        t->isBody = body;
        return t;
    }

    // Four things must hold at once: a body of exactly kBrokenMass, a CDestroy, a collider still
    // enabled and the first child hidden. A part that came with its own body does not count as
    // broken here, even once its detail is hidden.
    static bool broken(GameObject* part) {
        auto* body = part->getComponent<Rigidbody>();
        return body && body->mass() == SmashyPlane::kBrokenMass && part->getComponent<CDestroy>() &&
               part->getComponent<Collider>()->enabled() && !part->transform()->getChild(0)->gameObject()->activeSelf();
    }

    SmashyPlane* plane = nullptr;
};

TEST_F(SmashyPlaneTest, ABodyTriggerBreaksEverythingAndAWingTriggerAfterItChangesNothing) {
    Handle<SmashyplaneTrigger> middle(trigger(false, false, true));
    middle->onTriggerEnter(bodyBox(player));
    for (GameObject* part : {plane->leftWing.get(), plane->rightWing.get(), plane->body.get()}) EXPECT_TRUE(broken(part));
    EXPECT_TRUE(plane->leftWingSmashed && plane->rightWingSmashed);
    steps(1);
    EXPECT_FALSE(middle) << "each trigger acts once";

    Rigidbody* wing = plane->leftWing->getComponent<Rigidbody>();
    // A new trigger is needed, as the first has gone. The same Rigidbody pointer and a single
    // CDestroy show that a second hit adds nothing to a wing already broken.
    trigger(true, false, false)->onTriggerEnter(bodyBox(player));
    EXPECT_EQ(plane->leftWing->getComponent<Rigidbody>(), wing);
    EXPECT_EQ(plane->leftWing->getComponents<CDestroy>().size(), 1u);
}

TEST_F(SmashyPlaneTest, ZombiesAndAWorldWithoutAPlayerVehicleLeaveItWholeAndTheTriggerArmed) {
    const struct {
        const char* what;
        bool zombie;
    } cases[] = {{"a zombie walks in", true}, {"no player vehicle", false}};
    // The order matters: the second case clears the player's car and nothing puts it back. Run
    // first, it would let the zombie case pass for want of a player and not because of the zombie.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Handle<SmashyplaneTrigger> t(trigger(true, true, true));
        // The visitor is a bare box in both cases, so its name is all that marks it as a zombie.
        GameObject* visitor = GameObject::create(c.zombie ? "Zombie_Group_1_woo!" : "traffic");
        auto* collider = visitor->addComponent<BoxCollider>();
        if (!c.zombie) Motorcycle_Controller::_playerCar.reset();
        t->onTriggerEnter(collider);
        steps(1);
        EXPECT_TRUE(t);
        for (GameObject* part : {plane->leftWing.get(), plane->rightWing.get(), plane->body.get()})
            EXPECT_EQ(part->getComponent<Rigidbody>(), nullptr);
        Object::destroyImmediate(t->gameObject());
    }
}

TEST_F(SmashyPlaneTest, APartWithItsOwnBodyKeepsItAndAPartTheGridRemovedIsSkipped) {
    auto* own = plane->rightWing->addComponent<Rigidbody>();
    own->setMass(300.0f);
    plane->smashRightWing();
    // A body already on the part is kept with its mass, and no CDestroy is added, yet the detail
    // is hidden as on the other parts.
    EXPECT_EQ(plane->rightWing->getComponent<Rigidbody>()->mass(), 300.0f);
    EXPECT_EQ(plane->rightWing->getComponent<CDestroy>(), nullptr);
    EXPECT_FALSE(plane->rightWing->transform()->getChild(0)->gameObject()->activeSelf());

    plane->smashLeftWing();
    // The grid destroys debris whose cell has gone out of range.
    plane->leftWing->getComponent<CDestroy>()->ResetObject();
    steps(1);
    EXPECT_FALSE(plane->leftWing);
    // The handle is empty by now, so this call and the next both meet a missing left wing, and the
    // body must still break.
    plane->smashLeftWing();
    plane->smashMiddle();
    EXPECT_TRUE(broken(plane->body.get()));
}

}  // namespace
}  // namespace world_test
