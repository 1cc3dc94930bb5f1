/*
 * Gives each test an empty world, fills it with boxes and advances it by hand. SetUp installs the
 * physics, the builders create named objects through GameObject::create, and steps() runs frames,
 * during which contact callbacks reach any ContactRecorder a test has added. The test then reads
 * the recorder's counters and event list. Callbacks arrive only while frames run, so a recorder is
 * added before the steps it should witness.
 */
#pragma once
// A fresh engine with the physics system for each test, and small builders
// for the scenes the tests use. One frame of 0.02 s is one fixed step.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/physics/wheel_collider.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"

namespace physics_test {

using namespace engine;

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The world is installed last, on an engine already reset; tests that reset the engine
        // midway call install() again before building.
        Engine::resetForTests();
        Physics::resetStatics();
        PhysicsWorld::install();
    }
    void TearDown() override {
        // Cleared here as well as in SetUp, so settings changed by a test do not leak into code
        // that runs without this fixture.
        Engine::resetForTests();
        Physics::resetStatics();
    }

    // Runs n fixed steps.
    static void steps(int n) {
        for (int i = 0; i < n; ++i) Engine::runFrame(0.02f);
    }

    static GameObject* ground(float size = 100.0f, PhysicMaterialPtr material = nullptr) {
        GameObject* g = GameObject::create("Ground");
        // The box is 1 high and centred at -0.5, so its top face lies at y = 0 and a unit box
        // comes to rest with its centre at 0.5.
        g->transform()->setPosition({0, -0.5f, 0});
        auto* box = g->addComponent<BoxCollider>();
        box->setSize({size, 1, size});
        if (material) box->setSharedMaterial(material);
        return g;
    }

    static GameObject* box(const std::string& name, Vector3 pos, Vector3 size = {1, 1, 1}, float mass = 1.0f) {
        GameObject* o = GameObject::create(name);
        o->transform()->setPosition(pos);
        o->addComponent<BoxCollider>()->setSize(size);
        o->addComponent<Rigidbody>()->setMass(mass);
        return o;
    }

    // Without a Rigidbody of its own the collider is scenery.
    static GameObject* staticBox(const std::string& name, Vector3 pos, Vector3 size, bool trigger = false) {
        GameObject* o = GameObject::create(name);
        o->transform()->setPosition(pos);
        auto* b = o->addComponent<BoxCollider>();
        b->setSize(size);
        b->setIsTrigger(trigger);
        return o;
    }
};

// Counts the callbacks its object receives.
class ContactRecorder : public ComponentOf<ContactRecorder> {
public:
    int triggerEnter = 0, triggerStay = 0, triggerExit = 0;
    int collisionEnter = 0, collisionStay = 0, collisionExit = 0;
    // Enters and exits in order of arrival; stays are only counted, so long contacts do not swamp
    // the list.
    std::vector<std::string> events;
    Collision lastEnter;
    int firstEnterStep = -1;

    void onTriggerEnter(Collider* other) override { ++triggerEnter; note("trigger enter " + other->name()); }
    void onTriggerStay(Collider*) override { ++triggerStay; }
    void onTriggerExit(Collider* other) override { ++triggerExit; note("trigger exit " + other->name()); }
    void onCollisionEnter(const Collision& c) override {
        ++collisionEnter;
        lastEnter = c;
        // Later enters keep the first step; -1 means none yet.
        if (firstEnterStep < 0) firstEnterStep = static_cast<int>(PhysicsWorld::stepCount());
        note("collision enter " + c.collider->name());
    }
    void onCollisionStay(const Collision&) override { ++collisionStay; }
    void onCollisionExit(const Collision& c) override { ++collisionExit; note("collision exit " + c.collider->name()); }

private:
    void note(std::string s) { events.push_back(std::move(s)); }
};

}  // namespace physics_test
