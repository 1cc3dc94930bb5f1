/*
 * Runs vehicle parts that can break off and be put back, along with two small helpers that aim
 * axles and switch off colliders on AI vehicles. A part finds its vehicle in start(), records its
 * resting pose and registers as breakable. breakSequence() takes it from normal to broken,
 * fixedUpdate() counts down until it vanishes, and restoreSelf() returns it to the initial state,
 * from which the next physics step makes it normal again.
 */
#include "vehicles/monitor_joint.h"

#include <string>

#include "core/game_manager.h"
#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "races/competitor.h"
#include "vehicles/motorcycle_controller.h"
#include "world/c_object.h"

namespace {

bool contains(const std::string& name, const char* part) { return name.find(part) != std::string::npos; }

}  // namespace

void MonitorJoint::start() {
    if (GameManager::playerInGarage()) return;
    smashSound = getComponent<engine::AudioSource>();
    _renderer = getComponent<engine::Renderer>();
    _body = getComponent<engine::Rigidbody>();
    _transform = transform();

    Motorcycle_Controller* vehicle = nullptr;
    engine::Transform* up = transform()->parent();
    // Looks at up to three ancestors, nearest first, and stops at the first that has a controller.
    for (int level = 0; level < 3 && up && !vehicle; ++level, up = up->parent())
        vehicle = up->gameObject()->getComponent<Motorcycle_Controller>();
    if (!vehicle) return;
    if (vehicle->isAI) {
        // AI vehicles do not keep these parts; the object is gone after this call, so nothing
        // below may run.
        engine::Object::destroyImmediate(gameObject());
        return;
    }
    myController = vehicle;
    // The pose is local to startParent, so restoreSelf() needs all three values together; startSet
    // tells it they are valid.
    startPos = transform()->localPosition();
    startRot = transform()->localEulerAngles();
    startParent = transform()->parent();
    startSet = true;
    vehicle->registerBreakable(this);

    if (GameManager::playerInGame()) {
        const std::string& name = gameObject()->name();
        if (contains(name, "_FL") || contains(name, "_FR")) gameObject()->setActive(false);
        // The loop walks a copy of the child list, so removing a child cannot disturb the
        // iteration.
        if (contains(name, "_RL") || contains(name, "_RR"))
            for (engine::Transform* child : std::vector<engine::Transform*>(transform()->children()))
                if (contains(child->gameObject()->name(), "_wide")) engine::Object::destroy(child->gameObject());
    }
    hasLight = false;
    if (transform()->childCount() > 0) {
        for (engine::Transform* child : transform()->children())
            if (auto* flare = child->gameObject()->getComponentInChildren<engine::LensFlare>(true)) {
                myFlare = flare;
                break;
            }
        if (engine::LensFlare* flare = myFlare.get()) {
            hasLight = true;
            // Kept as the full brightness, since fixedUpdate() overwrites the flare's own value
            // with 0 when not braking.
            initialIntensity = flare->brightness;
            initialColor = flare->color;
        }
    }
}

void MonitorJoint::fixedUpdate() {
    if (!stepping_) return;
    Motorcycle_Controller* vehicle = myController.get();
    switch (myState) {
        case JointState::STATE_INIT:
            // breakSequence() accepts only the normal state, so a part just restored cannot break
            // again until a physics step has passed.
            ++frameCount;
            myState = JointState::STATE_NORMAL;
            break;
        case JointState::STATE_NORMAL:
            ++frameCount;
            break;
        case JointState::STATE_BROKEN:
            ++frameCount;
            if (engine::LensFlare* flare = myFlare.get()) flare->setEnabled(false);
            // With steps of 0.02 s, a timer at 0.05 goes to 0.03, 0.01 and then below 0, so the
            // part vanishes on the third step.
            if (vanishTimer > 0.0f) vanishTimer -= engine::Time::fixedDeltaTime();
            if (vanishTimer <= 0.0f) {
                vanishTimer = 0.0f;
                if (engine::Rigidbody* rb = _body.get()) rb->setIsKinematic(true);
                stepping_ = false;
                if (engine::Renderer* r = _renderer.get()) r->setEnabled(false);
                gameObject()->setActive(false);
            }
            // Leaves before the vehicle code below, which would otherwise set a broken part's
            // renderer by the vehicle's distance.
            return;
    }
    if (!vehicle) return;
    if (hasLight)
        if (engine::LensFlare* flare = myFlare.get()) {
            // A negative cachedInSpeed lights the flare just as the brake does.
            const bool braking = vehicle->cachedBrake > 0.0f || vehicle->cachedInSpeed < 0.0f;
            flare->brightness = braking ? initialIntensity : 0.0f;
            flare->setEnabled(vehicle->cachedNearPlayer);
        }
    // While the vehicle is flashing, the renderer is left as it is so that this step does not
    // override it.
    if (!vehicle->isFlashing())
        if (engine::Renderer* r = _renderer.get()) r->setEnabled(vehicle->cachedNearPlayer);
}

void MonitorJoint::breakSequence() {
    if (myState != JointState::STATE_NORMAL) return;
    if (engine::AudioSource* sound = smashSound.get()) sound->play();
    // A part without a renderer is not detached, but it still becomes broken and runs the timer.
    if (_renderer) {
        // Left in the world where it is, falling on its own.
        transform()->setParent(nullptr, true);
        engine::Rigidbody* rb = _body.get();
        if (!rb) {
            rb = gameObject()->addComponent<engine::Rigidbody>();
            _body = rb;
        }
        rb->setUseGravity(true);
        rb->setIsKinematic(false);
        rb->setInterpolation(engine::RigidbodyInterpolation::None);
    }
    myState = JointState::STATE_BROKEN;
    vanishTimer = kVanishSeconds;
}

void MonitorJoint::restoreSelf() {
    if (myState != JointState::STATE_BROKEN) return;
    if (startSet) {
        // The parent is set first because the position and angles that follow are relative to it.
        transform()->setParent(startParent.get(), false);
        transform()->setLocalPosition(startPos);
        transform()->setLocalEulerAngles(startRot);
    }
    myState = JointState::STATE_INIT;
    // The body goes so that the part no longer moves on its own; with _body emptied, the next
    // break adds a new one.
    if (engine::Rigidbody* rb = getComponent<engine::Rigidbody>()) engine::Object::destroyImmediate(rb);
    _body.reset();
    frameCount = 0;
    gameObject()->setActive(true);
    if (engine::Renderer* r = _renderer.get()) r->setEnabled(true);
    // Vanishing stopped fixedUpdate(), and this lets it run again.
    stepping_ = true;
    if (auto* worldObject = getComponent<CObject>()) engine::Object::destroyImmediate(worldObject);
}

void TruckAxle::update() {
    // Position comes before aiming, because the direction to the target depends on it.
    if (usePositionTarget)
        if (engine::Transform* target = positionTarget.get()) transform()->setPosition(target->position());
    engine::Transform* look = rotationTarget.get();
    if (!look) return;
    if (isAxle) transform()->lookAt(look, upRotation);
    if (isBeam) {
        // A beam only pitches towards its target.
        const engine::Vector3 kept = transform()->localEulerAngles();
        transform()->lookAt(look, upRotation);
        const engine::Vector3 now = transform()->localEulerAngles();
        // If the angles were (0, 90, 0) and lookAt gives (12, 75, 3), the result is (12, 90, 0).
        transform()->setLocalEulerAngles({now.x, kept.y, kept.z});
    }
}

// Switches off this object's collider on an AI vehicle; with no vehicle above it, the collider is
// left alone.
void PlayerOnly::start() {
    Motorcycle_Controller* vehicle = Motorcycle_Controller::getMCFromParent(transform());
    if (!vehicle || !vehicle->isAI) return;
    if (auto* collider = getComponent<engine::Collider>()) collider->setEnabled(false);
}
