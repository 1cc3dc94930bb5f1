/*
 * Launches the player's car from its trigger, then animates the pad until it can fire again.
 * onTriggerEnter does the whole launch in one call and sets state and resetTime. Tick reads those
 * two to slide the pad and re-arm it, and ResetObject cuts that wait short.
 */
#include "world/c_flipper.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "vehicles/motorcycle_controller.h"

void CFlipper::onTriggerEnter(engine::Collider* other) {
    if (state != CollectableState::state_ready || !other) return;
    if (other->name().find("wheel") != std::string::npos) return;
    // Only the player's own car box fires the pad: any collider at all used
    // to throw the player's car from wherever it was.
    if (!CarFromCollider(other)) return;
    Motorcycle_Controller* car = _lastCar.get();
    engine::Rigidbody* body = car ? car->body.get() : nullptr;
    if (!body) return;
    if (!std::isfinite(forcedExitSpeed) || forcedExitSpeed == 0.0f) {
        // A zero speed would stop the car dead on the pad.
        if (!loggedNoSpeed_) engine::Log::log("CFlipper " + describe() + " has no launch speed; it does nothing");
        loggedNoSpeed_ = true;
        return;
    }

    state = CollectableState::state_regenerating;
    resetTime = engine::Time::time() + kRearm;

    engine::Transform* pad = transform();
    if (fixVehiclePosition) {
        const float d = (car->transform()->position() - pad->position()).magnitude();
        // The car keeps its distance from the pad but moves onto the forward axis: 3 m away
        // becomes 3 m along it.
        car->transform()->setPosition(pad->position() + pad->forward() * d);
    }
    if (engine::GameObject* target = targetObject.get()) {
        const engine::Vector3 to = target->transform()->position() - body->transform()->position();
        // So close to the target there is no usable direction to normalise.
        vector_from_angle = to.magnitude() < 0.00001f ? engine::Vector3::zero : to.normalized();
    } else {
        vector_from_angle = pad->forward();
    }
    // Replaces the velocity instead of adding to it, so the exit speed does not depend on the
    // entry speed.
    body->setVelocity(vector_from_angle * forcedExitSpeed);
    body->setAngularVelocity(engine::Vector3::zero);
    if (engine::AudioSource* clip = myClip.get()) clip->play();
}

void CFlipper::Tick() {
    CObject::Tick();
    if (state != CollectableState::state_ready) {
        // Closes a quarter of the remaining gap per tick: 0, 0.5, 0.875, 1.156 m and so on towards
        // 2.
        extensionDistance += (kExtension - extensionDistance) * 0.25f;
        if (engine::Time::time() > resetTime) {
            state = CollectableState::state_ready;
            extensionDistance = 0.0f;
        }
    }
    // Re-arming drops the distance to 0, which counts as a change, so the same tick puts the pad
    // back at _startPos.
    if (extensionDistance != lastExtensionDistance) transform()->setPosition(_startPos + transform()->forward() * extensionDistance);
    lastExtensionDistance = extensionDistance;
}

void CFlipper::ResetObject() {
    reservedTime = 0.0f;
    state = CollectableState::state_ready;
    transform()->setPosition(_startPos);
    extensionDistance = 0.0f;
    lastExtensionDistance = 0.0f;
}
