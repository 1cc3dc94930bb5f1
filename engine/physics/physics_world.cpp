/*
 * Connects the engine's frame loop to the single WorldImpl, which holds all the state; this class
 * only forwards to it. install() must come first for the loop to drive the steps.
 */
#include "engine/physics/physics_world.h"

#include <memory>

#include "engine/physics/internal/bullet_convert.h"
#include "engine/physics/internal/world_impl.h"
#include "engine/scene/frame_loop.h"

namespace engine {

void PhysicsWorld::physicsStep(float fixedDeltaTime) { physics_detail::WorldImpl::instance().physicsStep(fixedDeltaTime); }

void PhysicsWorld::contactCallbacks() { physics_detail::WorldImpl::instance().contactCallbacks(); }

PhysicsWorld* PhysicsWorld::install() {
    if (PhysicsWorld* w = Engine::findSystem<PhysicsWorld>()) return w;
    // Reached only when no system is installed yet, so a second install() leaves a running world
    // untouched.
    physics_detail::WorldImpl::instance().restartIfEmpty();
    return static_cast<PhysicsWorld*>(Engine::addSystem(std::make_unique<PhysicsWorld>()));
}

uint64_t PhysicsWorld::stepCount() { return physics_detail::WorldImpl::instance().stepCount(); }

void PhysicsWorld::buildPendingShapes() { physics_detail::WorldImpl::instance().buildPendingShapes(); }

// With zero as the sub-step limit Bullet takes one step of exactly dt and does not accumulate
// time.
void PhysicsWorld::libraryStepOnly(float dt) { physics_detail::WorldImpl::instance().dynamics().stepSimulation(dt, 0, dt); }

// Counts the rays that hit something, so the result is at most rays.size().
int PhysicsWorld::libraryRays(const std::vector<std::pair<Vector3, Vector3>>& rays) {
    btDiscreteDynamicsWorld& world = physics_detail::WorldImpl::instance().dynamics();
    int hits = 0;
    for (const auto& r : rays) {
        btVector3 from = physics_detail::toBt(r.first), to = physics_detail::toBt(r.second);
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        world.rayTest(from, to, cb);
        hits += cb.hasHit() ? 1 : 0;
    }
    return hits;
}

std::vector<float> PhysicsWorld::captureBodies() { return physics_detail::WorldImpl::instance().captureBodies(); }

void PhysicsWorld::restoreBodies(const std::vector<float>& state) {
    physics_detail::WorldImpl::instance().restoreBodies(state);
}

}  // namespace engine
