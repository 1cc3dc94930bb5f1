/*
 * Moves the player's car from a start portal to its exit and then holds it there for a few steps.
 * onTriggerEnter on the start does the move, stores heading and velocity on the exit and queues
 * the exit in arrivals_. stepArrivals, called from CObjectManager::runPass, replays those values
 * until the exit's counter runs out. Tick is separate from the hold: it re-arms a start and
 * animates an exit, and state_regenerating means waiting for the one and growing for the other.
 */
#include "world/c_portal.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/math/quaternion.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "vehicles/motorcycle_controller.h"

std::vector<engine::Handle<CPortal>> CPortal::arrivals_;

void CPortal::start() {
    CObject::start();
    if (!isStart) hidePortal();
}

// Only the speed of the arriving velocity matters; its direction is replaced by the exit's
// forward. With no forced speed and a minimum of 15, a car arriving at 9 leaves at 15 and one at
// 22 keeps 22.
engine::Vector3 CPortal::leavingVelocity(engine::Vector3 velocity) const {
    const engine::Vector3 forward = transform()->forward();
    const float speed = velocity.magnitude();
    if (forcedExitSpeed != 0.0f) return forward * forcedExitSpeed;
    if (minimum_forcedExitSpeed != 0.0f && minimum_forcedExitSpeed > speed) return forward * minimum_forcedExitSpeed;
    return forward * speed;
}

void CPortal::onTriggerEnter(engine::Collider* other) {
    if (!isStart || state != CollectableState::state_ready) return;
    // Only the player's own car box: any collider used to teleport the
    // player's car from wherever it was.
    if (!CarFromCollider(other)) return;
    Motorcycle_Controller* car = _lastCar.get();
    engine::Rigidbody* body = car ? car->body.get() : nullptr;
    if (!body) return;
    CPortal* exit = target.get();
    if (!exit) {
        if (!loggedNoTarget_) engine::Log::log("CPortal " + describe() + " has no target portal");
        loggedNoTarget_ = true;
        return;
    }

    // Disarmed before the car is moved, so another of its colliders entering cannot fire the
    // portal again. The missing-target return above comes earlier and leaves the portal armed.
    state = CollectableState::state_regenerating;
    resetTime = engine::Time::time() + kRearm;

    // Read before the body is moved and given its new velocity, since the exit speed may depend on
    // it.
    const engine::Vector3 arriving = body->velocity();
    engine::Transform* exitTransform = exit->transform();
    cachedAngle = exitTransform->eulerAngles();
    body->transform()->setPositionAndRotation(exitTransform->position(), engine::Quaternion::euler(cachedAngle));
    cachedVelocity = exit->leavingVelocity(arriving);
    body->setVelocity(cachedVelocity);
    body->setAngularVelocity(engine::Vector3::zero);

    exit->hidePortal();
    exit->state = CollectableState::state_regenerating;
    if (exit->boostTime != 0.0f && exit->boostMultiplier != 0.0f) car->useNos(false, false, false, false, true);
    exit->reapply_heading_on_next_frame = true;
    exit->reapply_frames = kReapplyFrames;
    exit->cachedAngle = cachedAngle;
    exit->cachedVelocity = cachedVelocity;
    engine::Handle<CPortal> held(exit);
    // Two starts may share an exit. One entry keeps its counter from dropping twice a step; a
    // second arrival just restarts the hold with new values.
    if (std::find(arrivals_.begin(), arrivals_.end(), held) == arrivals_.end()) arrivals_.push_back(held);

    if (engine::AudioSource* source = mySource.get()) source->play();
}

bool CPortal::reapplyStep() {
    if (!reapply_heading_on_next_frame && reapply_frames < 0) return false;
    reapply_heading_on_next_frame = false;
    Motorcycle_Controller* car = Motorcycle_Controller::playerCar();
    if (engine::Rigidbody* body = car ? car->body.get() : nullptr) {
        body->transform()->setRotation(engine::Quaternion::euler(cachedAngle));
        body->setVelocity(cachedVelocity);
        body->setAngularVelocity(engine::Vector3::zero);
    }
    // Counts down from 10: the first step leaves 9, the tenth 0, and the eleventh -1, which
    // returns false and ends the hold. A step without a player car is counted too.
    if (reapply_frames >= 0) --reapply_frames;
    return reapply_frames >= 0;
}

void CPortal::stepArrivals() {
    // The predicate does the work: it runs each live exit's step once and drops those that are
    // finished or destroyed.
    std::erase_if(arrivals_, [](const engine::Handle<CPortal>& h) { return !h || !h->reapplyStep(); });
}

void CPortal::Tick() {
    CObject::Tick();
    if (isStart) {
        if (state != CollectableState::state_ready && engine::Time::time() > resetTime) {
            state = CollectableState::state_ready;
            showMesh(true, false);
        }
        return;
    }
    if (state != CollectableState::state_regenerating) return;
    // Each tick closes a tenth of the gap, giving 0.15, then 0.285, and so on. The steps keep
    // shrinking, so the end is a threshold just below full size.
    outScale += (kFullScale - outScale) / 10.0f;
    if (outScale > 1.485f) {
        outScale = kFullScale;
        hidePortal();
        state = CollectableState::state_ready;
    }
    // After hidePortal outScale is 0, so on the last tick this writes zero and the exit stays
    // hidden.
    transform()->setLocalScale(engine::Vector3(outScale, outScale, outScale));
}

// arrivals_ is left alone, so an exit reset because its cell expired still completes its hold on
// the car.
void CPortal::ResetObject() {
    reservedTime = 0.0f;
    state = CollectableState::state_ready;
    if (!isStart) hidePortal();
}

void CPortal::hidePortal() {
    outScale = 0.0f;
    transform()->setLocalScale(engine::Vector3::zero);
}

void CPortal::animate() {
    hidePortal();
    state = CollectableState::state_regenerating;
}
