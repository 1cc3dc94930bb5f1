#pragma once
// The physics world as a frame-loop system. Add it once at start
// (PhysicsWorld::install()); each fixed step it brings Bullet up to date with
// the scene (teleports, new and changed colliders), runs the wheel colliders,
// takes exactly one library step of the fixed step length (no sub-steps),
// writes the bodies' poses back, and in the contact phase sends trigger and
// collision enter / stay / exit to the components of each collider's object
// and of its body's object.

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/scene/engine_system.h"

namespace engine {

class PhysicsWorld : public EngineSystem {
public:
    const char* name() const override { return "physics"; }
    void physicsStep(float fixedDeltaTime) override;
    void contactCallbacks() override;

    // Adds the system to the engine unless it is there already; a world left
    // empty by the last run starts afresh, so runs in one process repeat.
    static PhysicsWorld* install();
    // Library steps taken since start.
    static uint64_t stepCount();
    // Brings the physics world up to date with the scene now: every collider
    // added or changed since the last step gets its shape. A scene that loads
    // in steps calls it as a step of its own, so a city's thousands of shapes
    // are built under the loading screen and not in the first frame after it.
    static void buildPendingShapes();
    // For benchmarks: one library step of the same world with nothing of ours
    // around it (no transform sync, wheels or reports).
    static void libraryStepOnly(float dt);
    // For benchmarks: every body's pose and motion, and putting them back
    // (transforms included, so the next step sees no teleport).
    static std::vector<float> captureBodies();
    // For benchmarks: the library's own closest-hit ray test for each
    // (from, to) pair, the least a program on the bare library does per wheel.
    static int libraryRays(const std::vector<std::pair<Vector3, Vector3>>& rays);
    static void restoreBodies(const std::vector<float>& state);
};

}  // namespace engine
