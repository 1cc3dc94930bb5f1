#include "engine/physics/physics_world.h"

#include <memory>

#include "engine/physics/internal/world_impl.h"
#include "engine/scene/frame_loop.h"

namespace engine {

void PhysicsWorld::physicsStep(float fixedDeltaTime) { physics_detail::WorldImpl::instance().physicsStep(fixedDeltaTime); }

void PhysicsWorld::contactCallbacks() { physics_detail::WorldImpl::instance().contactCallbacks(); }

PhysicsWorld* PhysicsWorld::install() {
    if (PhysicsWorld* w = Engine::findSystem<PhysicsWorld>()) return w;
    return static_cast<PhysicsWorld*>(Engine::addSystem(std::make_unique<PhysicsWorld>()));
}

uint64_t PhysicsWorld::stepCount() { return physics_detail::WorldImpl::instance().stepCount(); }

void* PhysicsWorld::libraryWorld() { return &physics_detail::WorldImpl::instance().dynamics(); }

}  // namespace engine
