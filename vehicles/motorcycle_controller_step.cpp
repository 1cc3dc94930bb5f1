// The vehicle component's physics step: the arcade handling written into the
// car controller (slip, tyre friction, least downforce, boosted drive force),
// the levelling of a car tumbling through the air, the flight model of flying
// vehicles and of racers in long jumps, and the stunt-track triggers.

#include <cmath>
#include <limits>
#include <string>

#include "core/game_manager.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "engine/physics/collider.h"
#include "engine/scene/time.h"
#include "races/competitor.h"
#include "races/race_manager.h"
#include "vehicles/bike_control.h"
#include "vehicles/cam_smooth_follow.h"
#include "vehicles/car_main.h"
#include "vehicles/motorcycle_controller.h"
#include "vehicles/vehicle_controller.h"
#include "world/c_object.h"

using engine::Vector3;
namespace mathf = engine::mathf;

namespace {

constexpr float kGravity = 9.8f;
// A car's cannon shot is scaled down: the same trigger throws the lighter
// bike 40 m/s and a car 29.952 m/s.
constexpr float kCarCannonScale = 0.7488f;
// m/s in the car's plane below which a car counts as standing still.
constexpr float kCrawlSpeed = 0.1f;

Vector3 directionOf(Vector3 v) {
    const float speed = v.magnitude();
    return speed > 1e-5f ? v / speed : Vector3::zero;
}

// A trigger's name as its number: finite decimals only ("nan", "inf" and
// values past the float range would fling the car to nowhere).
bool triggerNumber(const engine::Collider* trigger, float& out) {
    const std::string& name = trigger->gameObject()->name();
    double value = 0.0;
    if (!engine::tryParseDouble(name, value) || !std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) {
        engine::Log::warning("Motorcycle_Controller: stunt trigger \"" + name + "\" (" + trigger->tag() +
                             ") is not named with a finite number; ignored");
        return false;
    }
    out = static_cast<float>(value);
    return true;
}

}  // namespace

bool Motorcycle_Controller::temporaryFlight() const {
    Competitor* racer = competitor.get();
    engine::Rigidbody* rb = body.get();
    if (!racer || !rb || !RaceManager::currentRace) return false;
    if (racer->isFlashing() || racer->doingCinematic() || racer->isUnsticking) return false;
    if (racer->timeSinceUntick < 2.0f || timeOffGround < 0.8f) return false;
    return Vector3::dot(directionOf(rb->velocity()), rb->transform()->forward()) >= 0.9f;
}

void Motorcycle_Controller::fixedUpdate() {
    if (!GameManager::Instance || !GameManager::playerInGame()) return;
    VehicleController* car = _vControl.get();

    if (car && car->wheels.size() >= 4) {
        const auto& data = car->wheelData();
        bool* flags[4] = {&wheelFLdown, &wheelFRdown, &wheelRLdown, &wheelRRdown};
        for (size_t i = 0; i < 4; ++i) *flags[i] = i < data.size() && data[i].grounded;
        gotCachedHit = !data.empty() && data[0].grounded;
        if (gotCachedHit) {
            cachedHit = data[0].hit;
            cachedHitCollider = data[0].hit.collider;
        }
    }
    if (isAI) cachedNearPlayer = CObject::s_isNearPlayer(transform());
    if (car && initialPower == -1.0f) initialPower = car->maxDriveForce;
    if (car && !dontAlterCar) assistCar(*car);
    correctInAir();
    if (canFly || temporaryFlight()) fly();
}

void Motorcycle_Controller::assistCar(VehicleController& car) {
    const float step = engine::Time::fixedDeltaTime();
    Competitor* racer = competitor.get();
    engine::Rigidbody* rb = body.get();

    // Loose sideways grip while drifting, in a cinematic and for the first
    // second after landing, unless the driver brakes.
    const bool loose = (drifting || (racer && racer->doingCinematic()) || timeOnGround < 1.0f) && cachedBrake <= 0.0f;
    float target = loose ? car.lateralSlipMultiplierMax : car.lateralSlipMultiplierDefault;
    if (isAI) target *= 0.5f;
    car.lateralSlipMultiplier += step * (target - car.lateralSlipMultiplier) * 10.0f;

    // Full grip along the nose, none sliding sideways, steering adds some back.
    // The slide is read in the car's own plane, and a car slower than a
    // crawl there slides nowhere and gets the grip of rolling straight:
    // otherwise a parked car bobbing on its springs (velocity straight up or
    // down) or standing exactly still would have no grip and never pull away.
    const Vector3 up = transform()->up();
    Vector3 planar = rb ? rb->velocity() : Vector3::zero;
    planar -= up * Vector3::dot(planar, up);
    const float along =
        planar.magnitude() < kCrawlSpeed ? 1.0f : Vector3::dot(transform()->forward(), planar.normalized());
    car.tireFriction = frictionMultiplier * (mathf::abs(2.0f * along) + mathf::min(mathf::abs(cachedInSteer), 1.0f));

    float base = 2.0f * (drifting ? guaranteedMinDownForceA : guaranteedMinDownForce);
    if (racer && racer->m_AIEnabled) base *= mathf::abs(2.0f * cachedInSteer) + 1.0f;
    car.guaranteedMinDownForce = isAllGrounded() ? base * mathf::abs(cachedInSpeed) : 0.0f;

    if (!isAI) car.maxDriveForce = initialPower * (boostLevel == 0 ? 1.24f : 1.0f + 0.5f * static_cast<float>(boostLevel));
}

void Motorcycle_Controller::correctInAir() {
    engine::Rigidbody* rb = body.get();
    if (!rb) return;
    const float step = engine::Time::fixedDeltaTime();
    if (!isBike && timeOffGround > 0.24f && !canFly && !temporaryFlight()) airCorrectTimer += 0.01f;
    if (RaceManager::currentRace)
        if (Competitor* racer = competitor.get())
            if (racer->doingCinematic() || ((racer->isSlowing || racer->isReturning) && racer->wasTakedown))
                airCorrectTimer = -1.0f;
    if (!(airCorrectTimer > -1.0f)) return;

    airCorrectTimer -= step;
    if (airCorrectTimer <= -1.0f || isGrounded()) airCorrectTimer = -1.0f;
    // The correction still runs in the step that switched the timer off.
    const float roll = getRollDegrees();
    const float pitch = getPitchDegrees();
    engine::Transform* t = rb->transform();
    Vector3 spin = Vector3::zero;
    bool any = false;
    if (mathf::abs(roll) > airCorrectZThreshB) {
        spin += t->forward() * (-airCorrectZForceB * roll / airCorrectXCoeffB);
        any = true;
    }
    if (mathf::abs(pitch) > airCorrectXThreshB) {
        spin += t->right() * (-airCorrectXForceB * pitch / airCorrectXCoeffB);
        any = true;
    }
    if (any) rb->setAngularVelocity(spin);
}

void Motorcycle_Controller::fly() {
    engine::Rigidbody* rb = body.get();
    if (!rb) return;
    const float step = engine::Time::fixedDeltaTime();
    engine::Transform* t = rb->transform();
    const float s = cachedInSteer;
    if (canFly) {
        input_vert = cachedInSpeed + cachedBrake;
        input_handbrake = cachedHandbrake;
    } else {
        input_vert = 0.25f;
        input_handbrake = 0.0f;
    }
    currentPitchPercent = mathf::clamp01((twoSpeedClamped() - liftThreshStart) / (liftThreshEnd - liftThreshStart));

    const float pitch = getPitchDegrees();
    const float roll = getRollDegrees();
    engineTargetValue = currentPitchPercent - 0.8f * input_handbrake;
    if (!canFly) engineTargetValue *= 0.25f;
    engineTargetValue -= 0.4f * mathf::abs(pitch / pitchMaxAngle);
    if (engineTargetValue < 0.0f) engineTargetValue = 0.0f;

    const bool grounded = isBike ? (wheelFLdown || wheelFRdown) : isGrounded();
    engineTargetPercent =
        grounded ? -(engineTargetValue * input_vert * (input_vert > 0.0f ? 0.1f : 1.0f)) : engineTargetValue;
    rb->addForce(t->forward() * (step * forwardFlyForce * engineTargetPercent * rb->mass()));

    if (canFly) {
        const float damping = mathf::min(linearDampingValue * currentPitchPercent, 1.0f);
        if (damping >= 0.0f) rb->setVelocity(rb->velocity() * (1.0f - damping));
    } else {
        // The jump is steered along the nose and pulled down by extra gravity.
        const Vector3 v = rb->velocity();
        rb->setVelocity(t->forward() * v.magnitude() * 0.78f + v * 0.2f + Vector3::up * (-kGravity * step * 8.0f));
    }

    Vector3 spin = rb->angularVelocity();
    const float spinDamping = mathf::min(rotationalDampingValue * currentPitchPercent, 1.0f);
    if (spinDamping >= 0.0f) spin = spin * (1.0f - spinDamping);

    currentPitchAngle = pitch;
    pitchTargetAngle = pitchMaxAngle * input_vert * currentPitchPercent;
    spin += t->right() * (externalPitchSpeed * currentPitchPercent * 0.5f) * ((pitchTargetAngle - pitch) / pitchMaxAngle);

    currentRollAngle = roll;
    rollTargetAngle = rollMaxAngle * (-s) * currentPitchPercent;
    spin += t->forward() * (externalRollSpeed * currentPitchPercent * 0.5f) * ((rollTargetAngle - roll) / rollMaxAngle);

    const bool anyDown = isBike ? (wheelFLdown || wheelFRdown) : isGrounded();
    if (mathf::abs(s) > 0.1f && !anyDown) {
        spin += t->right() * (externalPitchSpeed * currentPitchPercent * 0.5f * -0.1f) * (-s);
        spin += t->up() * (externalYawSpeed * currentPitchPercent * 1.5f) * (-s);
    }
    rb->setAngularVelocity(spin);

    if (canFly) {
        const float lift = mathf::min(
            antigravMultiplier * currentPitchPercent * kGravity * mathf::clamp(getForwardSpeed() / 100.0f, -1.0f, 1.0f),
            kGravity);
        rb->addForce(Vector3::up * lift, engine::ForceMode::Acceleration);
    }
}

// --- triggers ----------------------------------------------------------------------------------

bool Motorcycle_Controller::stuntTrigger(engine::Collider* other) {
    engine::Rigidbody* rb = body.get();
    if (!rb) return false;
    const std::string& tag = other->tag();
    engine::Transform* trigger = other->transform();
    if (tag == "AirCorrectTrigger") {
        airCorrectTimer = 4.0f;
    } else if (tag == "FlyTriggerForward") {
        float n = 0.0f;
        if (triggerNumber(other, n)) rb->addForce(trigger->forward() * n);
    } else if (tag == "MinVeloTrigger") {
        airCorrectTimer = 1.0f;
        rb->setVelocity(trigger->forward() * rb->velocity().magnitude());
        rb->setAngularVelocity(rb->angularVelocity() * 0.99f);
    } else if (tag == "NegateVeloTrigger") {
        float n = 0.0f;
        if (!triggerNumber(other, n)) return true;
        const Vector3 reversed = -rb->velocity();
        rb->setVelocity(reversed);
        if (reversed.magnitude() < n) {
            const Vector3 d = directionOf(reversed);
            rb->setVelocity(Vector3(n * d.x, 0.0f, n * d.z));
        }
    } else if (tag == "CannonTrigger") {
        float n = 0.0f;
        if (!triggerNumber(other, n)) return true;
        if (CarMain::Instance) n *= kCarCannonScale;
        rb->setVelocity(trigger->forward() * n);
        rb->setAngularVelocity(Vector3::zero);
    } else if (tag == "RedirectTrigger") {
        rb->setVelocity(trigger->forward() * rb->velocity().magnitude());
    } else if (tag == "GravityTrigger") {
        ++_gravityCount;
    } else if (tag == "LoopTrigger") {
        ++_hoopCount;
    } else {
        return false;
    }
    return true;
}

bool Motorcycle_Controller::resetInWater() {
    if (CarMain* layer = _carMain.get()) return layer->resetVehicle(true);
    if (BikeControl* bike = _bikeControl.get()) return bike->resetVehicle(true);
    return true;
}

void Motorcycle_Controller::onTriggerEnter(engine::Collider* other) {
    if (!other || stuntTrigger(other)) return;
    if (other->compareTag("Water")) {
        if (this == playerCar()) CamSmoothFollow::stuckInWater = true;
        waterResetPending_ = !resetInWater();
    }
}

void Motorcycle_Controller::onTriggerStay(engine::Collider* other) {
    // A reset refused by its cooldown is tried again every step, so the car
    // never stays in the walled lake.
    if (other && waterResetPending_ && other->compareTag("Water")) waterResetPending_ = !resetInWater();
}

void Motorcycle_Controller::onTriggerExit(engine::Collider* other) {
    if (!other) return;
    const std::string& tag = other->tag();
    if (tag == "Water") {
        waterResetPending_ = false;
        if (this == playerCar()) CamSmoothFollow::stuckInWater = false;
    } else if (tag == "LoopTrigger") {
        _hoopCount = mathf::max(_hoopCount - 1, 0);
    } else if (tag == "GravityTrigger") {
        _gravityCount = mathf::max(_gravityCount - 1, 0);
    }
}
