#pragma once
// The physics world as a frame-loop system. Add it once at start
// (PhysicsWorld::install()); each fixed step it brings Bullet up to date with
// the scene (teleports, new and changed colliders), runs the wheel colliders,
// takes exactly one library step of the fixed step length (no sub-steps),
// writes the bodies' poses back, and in the contact phase sends trigger and
// collision enter / stay / exit to the components of each collider's object
// and of its body's object.

#include <cstdint>

#include "engine/scene/engine_system.h"

namespace engine {

class PhysicsWorld : public EngineSystem {
public:
    const char* name() const override { return "physics"; }
    void physicsStep(float fixedDeltaTime) override;
    void contactCallbacks() override;

    // Adds the system to the engine unless it is there already.
    static PhysicsWorld* install();
    // Library steps taken since start.
    static uint64_t stepCount();
    // For tools and benchmarks: the library world (a btDiscreteDynamicsWorld*).
    static void* libraryWorld();
};

}  // namespace engine
