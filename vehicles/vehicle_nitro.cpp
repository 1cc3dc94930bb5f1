/*
 * Pushes a rigid body while a key allows it, reading single presses in update, because a physics
 * step can miss a one-frame press, and held keys in fixedUpdate.
 */
#include "vehicles/vehicle_nitro.h"

#include "engine/platform/input.h"
#include "engine/scene/transform.h"

void VehicleNitro::onEnable() { m_rigidbody = getComponent<engine::Rigidbody>(); }

void VehicleNitro::push(engine::ForceMode forceMode) {
    engine::Rigidbody* body = m_rigidbody.get();
    // Written as a negated less-than, so a NaN speed gives no push either.
    if (!body || !(body->velocity().magnitude() < maxVelocity)) return;
    body->addForce(body->transform()->forward() * value, forceMode);
}

void VehicleNitro::update() {
    if (mode == Mode::Impulse && engine::Input::getKeyDown(key)) push(engine::ForceMode::VelocityChange);
}

void VehicleNitro::fixedUpdate() {
    if (mode == Mode::Acceleration && engine::Input::getKey(key)) push(engine::ForceMode::Acceleration);
}
