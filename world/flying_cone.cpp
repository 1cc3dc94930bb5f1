/*
 * Moves a pooled prop by hand, writing its transform directly: doBlip arms position, velocity,
 * spin and deadline, then update advances them and hands the object back once, guarded by
 * released_.
 */
#include "world/flying_cone.h"

#include <algorithm>

#include "core/pool_manager.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"

void FlyingCone::doBlip(engine::Vector3 inPos, engine::Vector3 inVelocity, engine::Vector3 inRotation) {
    resetPoolable();
    _velocity = inVelocity;
    _rotation = inRotation;
    _endTime = engine::Time::time() + m_TimeoutTime;
    released_ = false;
    transform()->setLocalScale(engine::Vector3::one);
    transform()->setPosition(inPos);
    euler_ = transform()->localEulerAngles();
}

void FlyingCone::update() {
    if (released_) return;
    const float dt = engine::Time::deltaTime();
    engine::Transform* t = transform();
    _velocity -= engine::Vector3::up * dt * 0.1f;
    t->setPosition(t->position() + _velocity);
    euler_ += _rotation;
    t->setLocalEulerAngles(euler_);
    // Decays at 0.5 per second: a frame of 0.02 s multiplies by 0.99. The min keeps a frame longer
    // than two seconds from turning the scale negative.
    t->setLocalScale(t->localScale() * (1.0f - std::min(0.5f * dt, 1.0f)));
    if (engine::Time::time() > _endTime) {
        released_ = true;
        PoolManager::unMake(gameObject());
    }
}
