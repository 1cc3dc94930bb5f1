// The motorbike's physics step: wheel settings, the stunt check, the nitro
// reserve, surface grip, brake lights, the bank of the ground and the lean
// torque, the drivetrain (wanted RPM, brakes, engine RPM with its limiter,
// torque through the gear and the efficiency table), wheel spin and
// suspension visuals, steering and counter-steering, skid marks and sounds.

#include <cmath>

#include "core/game_manager.h"
#include "core/sound_handler.h"
#include "core/state_manager.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics.h"
#include "engine/scene/object.h"
#include "engine/scene/time.h"
#include "vehicles/bike_control.h"
#include "vehicles/bike_model.h"
#include "vehicles/motorcycle_controller.h"

using engine::Vector3;
namespace mathf = engine::mathf;

namespace {

// A value that moves p of the way towards its target each pass.
float approach(float value, float target, float share) { return value + (target - value) * share; }

void setEmission(engine::ParticleSystem* p, float target) {
    if (p) p->emissionRate = approach(p->emissionRate, target, 0.2f);
}

// Where a point of `t` lies in the frame of its ancestor `frame`, by the
// local poses alone: reading `t`'s world pose after its parent moved would
// rebuild the matrices of the whole chain for one point.
Vector3 inFrameOf(const engine::Transform* t, const engine::Transform* frame) {
    Vector3 p = Vector3::zero;
    for (; t && t != frame; t = t->parent()) p = t->localPosition() + t->localRotation() * Vector3::scale(t->localScale(), p);
    return p;
}

}  // namespace

void BikeControl::applyWheelSettings() {
    const WheelSetting& s = bikeWheels.setting;
    Motorcycle_Controller* mc = myController.get();
    const bool gravityZone = mc && mc->_in_gravity();
    const float rearSlide = bike_model::rearSlideValue(
        curve(rearSlideCurve, mathf::min(mathf::abs(speed / 300.0f), 1.0f)), handbrakeButton || handbrakeAxis_,
        curve(frictionDecreaseWithLeanCurve, mathf::min(mathf::abs(MotorRotation) / 60.0f, 1.0f)), surfaceAngle);
    for (WheelComponent& w : wheels) {
        engine::WheelCollider* wc = w.collider.get();
        if (!wc) continue;
        wc->setSuspensionDistance(s.Distance);
        engine::JointSpring spring = wc->suspensionSpring();
        spring.spring = bikeSetting.springs;
        spring.damper = bikeSetting.dampers;
        wc->setSuspensionSpring(spring);
        if (!s.AutomaticRadius) wc->setRadius(s.Radius);
        wc->setMass(s.Weight);

        engine::WheelFrictionCurve forward = wc->forwardFriction();
        forward.asymptoteValue = kForwardAsymptote / kForwardGripDivisor;
        forward.extremumSlip = kForwardExtremumSlip;
        forward.asymptoteSlip = kForwardAsymptoteSlip;
        forward.stiffness = w.drive ? bikeSetting.stiffnessBack : bikeSetting.stiffnessFront;
        wc->setForwardFriction(forward);

        engine::WheelFrictionCurve sideways = wc->sidewaysFriction();
        sideways.asymptoteValue = kSidewaysAsymptote / kSidewaysGripDivisor;
        sideways.asymptoteSlip = kSidewaysAsymptoteSlip;
        sideways.stiffness = !w.drive ? bikeSetting.stiffnessFrontSide : gravityZone ? bikeSetting.stiffnessBackSide : rearSlide;
        wc->setSidewaysFriction(sideways);
    }
}

void BikeControl::fixedUpdate() {
    if (!myController || !body_) return;
    if (!StateManager::shouldThingsTick()) return;
    physicsStep();
}

void BikeControl::physicsStep() {
    Motorcycle_Controller& mc = *myController;
    engine::Rigidbody& rb = *body_;
    engine::Transform* t = transform();

    applyWheelSettings();
    if (!isAI) stuntCheck(mc, rb);
    // The check may have reset the bike; the handles stay good, the body too.

    const bool boosting = mc.boosting();
    if (boosting && !lastBoosting) PressNitroBtn();
    else if (!boosting && lastBoosting) ReleaseNitroBtn();
    lastBoosting = boosting;

    speed = rb.velocity().magnitude() * 3.6f;

    // Pressed to its own floor: world gravity is cancelled with 5 % to spare
    // and the same pull acts along the bike's down axis, so steep banks and
    // loops hold it (values of the previous step).
    if (GameManager::playerInGame() && (mc._in_gravity() || (grounded && mathf::abs(surfaceAngle) < 70.0f))) {
        rb.addForce(engine::Physics::gravity() * rb.mass() * -1.05f);
        rb.addForce(t->up() * -9.81f * rb.mass() * 1.05f);
    }

    // Only a change moves the centre of mass: it re-shares the sprung masses.
    // Without the rider (crash) it sits at the body's origin.
    const engine::Transform* target = camTarget.get();
    const Vector3 centre = crash || !target ? Vector3::zero : target->localPosition();
    if (!centreOfMassApplied_ || !(centre == appliedCentreOfMass_)) {
        if (crash || target) rb.setCenterOfMass(centre);
        appliedCentreOfMass_ = centre;
        centreOfMassApplied_ = true;
    }

    const float lightTarget = accel < 0.0f || speed < 1.0f ? 8.0f : 0.0f;
    for (const auto& light : bikeLights.brakeLights)
        if (engine::Light* l = light.get()) l->intensity = approach(l->intensity, lightTarget, 0.1f);

    // The wheels' contacts of the last physics step, read once for this one.
    for (size_t i = 0; i < wheels.size() && i < stepHits_.size(); ++i) {
        engine::WheelCollider* wc = wheels[i].collider.get();
        stepDown_[i] = wc && wc->getGroundHit(stepHits_[i]);
    }
    surfaceAngle = 0.0f;
    if (!crash) {
        const engine::WheelHit* front = nullptr;
        const engine::WheelHit* rear = nullptr;
        for (size_t i = 0; i < wheels.size() && i < stepHits_.size(); ++i)
            if (stepDown_[i]) (wheels[i].drive ? rear : front) = &stepHits_[i];
        if (front && rear) surfaceAngle = bike_model::surfaceAngle(front->point, rear->point, front->normal, rear->normal);
        if (!(mc._in_gravity() && grounded)) {
            const float roll = bike_model::rollDegrees(t->rotation());
            if (mathf::abs(roll) > 0.01f)
                rb.addTorque(t->forward() * uprightTorque * (MotorRotation - 0.64f * surfaceAngle - roll));
        }
    }

    wantedRPM = 0.9f * wantedRPM + 0.1f * (accel * 5500.0f);

    // Neither the bank nor the pitch changes during the wheel passes.
    torqueBase_ = getCurTorque(false);
    shiftTorqueBase_ = getCurTorque(true);
    float rpmSum = 0.0f;
    int driving = 0;
    for (WheelComponent& w : wheels) wheelPass(w, mc, rb, rpmSum, driving);
    const float wheelRPM = driving > 1 ? rpmSum / static_cast<float>(driving) : rpmSum;

    const std::vector<float>& gears = bikeSetting.gears;
    const float G = gears[static_cast<size_t>(mathf::clamp(currentGear, 0, static_cast<int>(gears.size()) - 1))];
    motorRPM = 0.95f * motorRPM + 0.05f * mathf::abs(wheelRPM * G);
    // The rev limiter.
    if (motorRPM > 5500.0f) motorRPM = 5200.0f;
    const float e = efficiencyTable[bike_model::efficiencyIndex(motorRPM, efficiencyTableStep, efficiencyTable.size())];
    const float torque = G * curTorque * e * 0.1f;

    currentPitch = bike_model::pitchDegrees(t->rotation());
    for (WheelComponent& w : wheels) steerPass(w, !w.drive, rb, mc, torque);

    if (engine::AudioSource* engineSound = audioSource.get()) {
        const float range = bikeSetting.shiftUpRPM - bikeSetting.idleRPM;
        engineSound->setPitch(mathf::clamp((motorRPM - bikeSetting.idleRPM) / range + 1.0f, 1.0f, 10.0f));
        engineSound->setVolume(mathf::moveTowards(engineSound->volume(), 1.0f, 0.02f));
    }
}

void BikeControl::wheelPass(WheelComponent& w, Motorcycle_Controller& mc, engine::Rigidbody& rb, float& rpmSum,
                            int& driving) {
    (void)mc;
    engine::WheelCollider* wc = w.collider.get();
    if (!wc) return;
    const float dt = engine::Time::fixedDeltaTime();
    const float rpm = wc->rpm();
    if (w.drive) {
        rpmSum += rpm;
        ++driving;
    }

    if (isAI) {
        wc->setBrakeTorque(brake * bikeSetting.brakePower);
    } else if (accel < 0.0f) {
        wc->setBrakeTorque(bikeSetting.brakePower);
        wantedRPM = 0.0f;
    } else {
        // Off the throttle the engine holds the wheel back.
        wc->setBrakeTorque(accel == 0.0f ? 200.0f : 1.0f);
    }

    // Nitro: this runs once per wheel, so its amounts apply twice a step.
    engine::AudioSource* nitro = bikeSounds.nitro.get();
    if (shift && speed > 5.0f && shifmotor) {
        if (powerShift == 0.0f) shifmotor = false;
        powerShift = mathf::moveTowards(powerShift, 0.0f, 0.3f);
        if (nitro) {
            nitro->setVolume(approach(nitro->volume(), 1.0f, 0.1f));
            if (!nitro->isPlaying() && !AppSoundManager::MuteSfx) nitro->play();
        }
        curTorque = powerShift > 0.0f ? shiftTorqueBase_ : torqueBase_;
        const float rate = powerShift > 0.0f ? 50.0f : 0.0f;
        setEmission(bikeParticles.shiftParticle1.get(), rate);
        setEmission(bikeParticles.shiftParticle2.get(), rate);
    } else {
        if (powerShift > 20.0f) shifmotor = true;
        if (nitro) {
            nitro->setVolume(mathf::moveTowards(nitro->volume(), 0.0f, 0.02f));
            if (nitro->volume() <= 0.0f && nitro->isPlaying()) nitro->stop();
        }
        powerShift = mathf::moveTowards(powerShift, 100.0f, 0.1f);
        curTorque = torqueBase_;
        setEmission(bikeParticles.shiftParticle1.get(), 0.0f);
        setEmission(bikeParticles.shiftParticle2.get(), 0.0f);
    }

    w.rotation = mathf::repeat(w.rotation + dt * rpm * 360.0f / 60.0f, 360.0f);
    if (engine::Transform* mesh = w.wheel.get()) mesh->setLocalRotation(engine::Quaternion::angleAxis(w.rotation, Vector3::right));

    const size_t index = static_cast<size_t>(&w - wheels.data());
    engine::GameObject* particle = index < Particle.size() ? Particle[index].get() : nullptr;
    engine::AudioSource* lowCrash = bikeSounds.lowCrash.get();
    if (index < stepDown_.size() && stepDown_[index]) {
        const engine::WheelHit& hit = stepHits_[index];
        if (lowCrash) lowCrash->setVolume(approach(lowCrash->volume(), 0.0f, 0.02f));
        if (engine::GameObject* prefab = bikeParticles.brakeParticlePerfab.get()) {
            if (!particle && index < Particle.size()) {
                const Vector3 at = w.wheel ? w.wheel->position() : transform()->position();
                particle = engine::Object::instantiate(prefab, at, engine::Quaternion::identity());
                particle->setName("WheelParticle");
                particle->transform()->setParent(transform(), true);
                particle->addComponent<engine::AudioSource>();
                particle->setActive(true);
                Particle[index] = particle;
            }
            if (particle) {
                if (auto* p = particle->getComponent<engine::ParticleSystem>()) p->enableEmission = false;
                if (auto* a = particle->getComponent<engine::AudioSource>())
                    a->setVolume(approach(a->volume(), 0.0f, mathf::clamp01(10.0f * dt)));
            }
        }
        placeAxle(w, &hit);
        // A body setting written again rebuilds the body's mass properties.
        if (const float drag = crash ? 0.0f : 20.0f; rb.angularDrag() != drag) rb.setAngularDrag(drag);
        grounded = true;
    } else {
        if (lowCrash) lowCrash->setVolume(approach(lowCrash->volume(), 1.0f, 0.01f));
        if (particle) {
            if (auto* p = particle->getComponent<engine::ParticleSystem>()) p->enableEmission = false;
            if (auto* a = particle->getComponent<engine::AudioSource>()) a->setVolume(0.0f);
        }
        grounded = false;
        rb.addForce(Vector3(0.0f, -500.0f, 0.0f));
        placeAxle(w, nullptr);
    }
}

void BikeControl::placeAxle(WheelComponent& w, const engine::WheelHit* hit) {
    engine::Transform* axle = w.axle.get();
    engine::WheelCollider* wc = w.collider.get();
    if (!axle || !wc) return;
    // Only the height moves; the axle keeps its local x and z.
    Vector3 local = axle->localPosition();
    if (hit && w.wheel) {
        const Vector3 up = transform()->up() / scaleX_;
        const Vector3 wheel = w.wheel->isChildOf(transform()) ? transform()->transformPoint(inFrameOf(w.wheel.get(), transform()))
                                                               : w.wheel->position();
        const float dist = Vector3::dot(wheel - hit->point, up);
        local.y = mathf::clamp(local.y - (dist - wc->radius()), -10.0f, w.pos_y);
    } else {
        local.y = w.startPos.y - bikeWheels.setting.Distance;
    }
    if (local != axle->localPosition()) axle->setLocalPosition(local);
}

void BikeControl::steerPass(WheelComponent& w, bool front, engine::Rigidbody& rb, Motorcycle_Controller& mc, float torque) {
    engine::WheelCollider* wc = w.collider.get();
    if (!wc) return;
    if (w.drive) {
        // At or past the revs asked for, the motor gives nothing: a locked
        // wheel's exact 0 against no revs wanted must not drive a parked bike.
        const bool cut = mathf::abs(wc->rpm()) >= mathf::abs(wantedRPM) || (currentGear == 0 && speed > 10.0f);
        wc->setMotorTorque(cut ? 0.0f : 0.9f * wc->motorTorque() + torque);
    }
    const float p = curve(pitchTurnCurve, mathf::min(mathf::abs(currentPitch), 90.0f) / 90.0f);
    const float b = mc._in_gravity() ? 1.0f : curve(bankTurnCurve, mathf::min(mathf::abs(surfaceAngle), 90.0f) / 90.0f);
    const float k = bike_model::steerDivisor(speed, scaleX_, bikeSetting.maxSteerAngle);
    if (front) {
        wc->setSteerAngle(b * p * steer() * w.maxSteer / k);
    } else {
        skidPass(w, rb);
        const float rear = useRearSteer ? curve(rearTurnCurve, mathf::min(mathf::abs(speed / 300.0f), 1.0f)) : 0.0f;
        wc->setSteerAngle(steer() * b * p * rear * (-w.maxSteer / k));
    }
}

void BikeControl::skidPass(WheelComponent& w, engine::Rigidbody& rb) {
    const size_t index = static_cast<size_t>(&w - wheels.data());
    if (index >= stepDown_.size() || !stepDown_[index]) {
        lastSkidIndex = -1;
        return;
    }
    const engine::WheelHit& hit = stepHits_[index];
    const float slip = mathf::min(mathf::abs(hit.sidewaysSlip), skidMarkMax) / skidMarkMax;
    float target = 0.0f;
    if (slip > skidMarkMin) {
        if (engine::SkidMarks* marks = m_skidmarks.get())
            lastSkidIndex = marks->addSkidMark(hit.point + Vector3::up * 0.1f + rb.velocity() * skidMarkOffset, hit.normal,
                                               slip, 0.24f, lastSkidIndex);
        target = slip > skidSmokeMin ? (slip - skidSmokeMin) * 1.6666666f * skidVolumeMultiplier : 0.0f;
    }
    skidVolumeTarg = target;
    skidVolume += (target - skidVolume) * engine::Time::fixedDeltaTime() * skidVolumeSpeed;
    if (engine::AudioSource* skid = bikeSounds.skidding.get()) {
        if (skidVolume > 0.05f) {
            if (!skid->isPlaying()) skid->play();
            skid->setVolume(skidVolume);
        } else if (skid->isPlaying()) {
            skid->stop();
        }
    }
}
