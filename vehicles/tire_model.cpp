#include "vehicles/tire_model.h"

#include <cmath>
#include <limits>

#include "engine/math/mathf.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "vehicles/vehicle_controller.h"

using namespace engine;

namespace tire_model {

float Bias(float x, float b, ForceBiasCache& cache) {
    if (x <= 0.0f) return 0.0f;
    if (x >= 1.0f) return 1.0f;
    if (b <= 0.0f) return 0.0f;
    if (b >= 1.0f) return 1.0f;
    if (b == 0.5f) return x;
    float e;
    if (b == cache.lastBias) {
        e = cache.lastExponent;
    } else {
        // -1 / ln 2: the exponent that maps 0.5 to b.
        e = -1.4427f * std::log(b);
        cache.lastBias = b;
        cache.lastExponent = e;
    }
    return std::pow(x, e);
}

float BiasedLerp(float x, float bias, ForceBiasCache& cache) {
    float ax = std::fabs(x);
    float r = bias > 0.5f ? 1.0f - Bias(1.0f - ax, 1.0f - bias, cache) : Bias(ax, bias, cache);
    return x < 0.0f ? -r : r;
}

float ComputeDriveForce(float demand, float limit, float speed, const DriveCurve& curve, ForceBiasCache& cache) {
    float top = speed < 0.0f ? curve.maxSpeedReverse : curve.maxSpeedForward;
    bool against = (demand > 0.0f && speed < 0.0f) || (demand < 0.0f && speed > 0.0f);
    float a = std::fabs(speed);
    // A top speed of 0 would divide 0 by 0 at rest and push a parked car
    // backwards with full force; standing still at a top speed of 0 is being
    // exactly at top speed.
    float ratio = top > 0.0f ? a / top : (a > 0.0f ? std::numeric_limits<float>::infinity() : 1.0f);
    if (ratio < 1.0f) {
        if (against) return mathf::clamp(demand, -limit, limit);
        float available = limit * BiasedLerp(1.0f - ratio, curve.forceCurveShape, cache);
        return mathf::clamp(demand, -available, available);
    }
    float over = sign(speed) * limit * mathf::max(1.0f - ratio, -1.0f);
    if (against) return mathf::clamp(over + demand, -limit, limit);
    return over;
}

float GetRampBalancedValue(float value, float bias, float positionRatio) {
    return value * (positionRatio * mathf::clamp01(2.0f * bias) +
                    (1.0f - positionRatio) * mathf::clamp01(2.0f * (1.0f - bias)));
}

float GetBalancedValue(float value, float bias, float positionRatio) {
    return value * 2.0f * (bias * positionRatio + (1.0f - bias) * (1.0f - positionRatio));
}

BrakeValues ComputeBrakeValues(float forwardVelocity, BrakeMode mode, float maxSlip, float maxRatio) {
    if (mode == BrakeMode::Slip) return {maxSlip, 1.0f};
    return {std::fabs(forwardVelocity), maxRatio};
}

float ComputeCombinedSlip(Vector2 localVelocity, Vector2 tireSlip) {
    float speed = localVelocity.magnitude();
    if (speed > 0.01f) {
        float side = localVelocity.x * tireSlip.x / speed;
        return std::sqrt(side * side + tireSlip.y * tireSlip.y);
    }
    return tireSlip.magnitude();
}

}  // namespace tire_model

// --- the controller's tyre steps -------------------------------------------------------

using tire_model::sign;

float VehicleController::ComputeDriveForce(float demandedForce, float maxForce) {
    tire_model::DriveCurve curve{maxSpeedForward, maxSpeedReverse, forceCurveShape};
    return tire_model::ComputeDriveForce(demandedForce, maxForce, m_speed, curve, m_forceBiasCtx);
}

void VehicleController::ComputeTireForces(WheelData& wd) {
    // Inside the step the wheel is already resolved (pose_); tests also call this on its own.
    const WheelCollider* wc = pose_.wheel == &wd ? pose_.collider : wd.collider.get();
    const float radius = wc ? wc->radius() : 0.5f;
    const float vy = wd.localVelocity.y;

    // Demand.
    float t = wd.wheel.drive ? throttleInput : 0.0f;
    float driveSlip = sign(t) == sign(vy) ? maxDriveSlip : maxDriveSlip - vy * sign(t);

    float b = 0.0f;
    tire_model::BrakeValues brake;
    if (wd.wheel.brake && wd.wheel.handbrake) {
        b = mathf::max(brakeInput, handbrakeInput);
        brake = handbrakeInput >= brakeInput
                    ? tire_model::ComputeBrakeValues(vy, handbrakeMode, maxHandbrakeSlip, maxHandbrakeRatio)
                    : tire_model::ComputeBrakeValues(vy, brakeMode, maxBrakeSlip, maxBrakeRatio);
    } else if (wd.wheel.brake) {
        b = brakeInput;
        brake = tire_model::ComputeBrakeValues(vy, brakeMode, maxBrakeSlip, maxBrakeRatio);
    } else if (wd.wheel.handbrake) {
        b = handbrakeInput;
        brake = tire_model::ComputeBrakeValues(vy, handbrakeMode, maxHandbrakeSlip, maxHandbrakeRatio);
    }

    // Rolling resistance is a light brake that any throttle above it overcomes.
    const float rr = rollingResistance;
    float demand = std::fabs(t) * (1.0f + rr) - rr - b * (1.0f - rr);
    float force;
    if (demand < 0.0f) {
        wd.isBraking = true;
        wd.finalInput = -demand;
        force = maxBrakeForce * tire_model::GetRampBalancedValue(1.0f, brakeBalance, wd.positionRatio) * wd.finalInput;
    } else {
        wd.isBraking = false;
        wd.finalInput = sign(t) * demand;
        float limit = maxDriveForce * tire_model::GetRampBalancedValue(1.0f, driveBalance, wd.positionRatio);
        force = ComputeDriveForce(limit * wd.finalInput, limit);
    }

    if (wd.grounded) {
        if (tractionControl) driveSlip += (0.1f - driveSlip) * mathf::clamp01(tractionControlRatio);
        if (brakeAssist && brakeInput > handbrakeInput) {
            float c = mathf::clamp01(brakeAssistRatio);
            brake.slip += (0.1f - brake.slip) * c;
            brake.ratio += (0.1f * brake.ratio - brake.ratio) * c;
        }

        wd.tireSlip.x = wd.localVelocity.x;
        wd.tireSlip.y = vy - wd.angularVelocity * radius * lateralSlipMultiplier;

        float grip = defaultGroundGrip, drag = defaultGroundDrag;
        if (wd.groundMaterial) {
            grip = wd.groundMaterial->grip;
            drag = wd.groundMaterial->drag;
        }
        float g = grip * tireFriction * tire_model::GetBalancedValue(1.0f, tireFrictionBalance, wd.positionRatio) *
                  mathf::max(wd.downforce, guaranteedMinDownForce);

        // The least longitudinal slip this wheel shows, so the friction circle
        // leaves the sideways grip its share. A wheel on the ground without
        // load has no grip: it takes the quotient's limit as the grip goes to
        // zero (0 with no sideways slip, unbounded with some) instead of 0 / 0,
        // which filled the whole car with NaN whenever it stood still on
        // unloaded wheels.
        float share = std::fabs(force * wd.tireSlip.x);
        float quotient = g != 0.0f ? share / g : (share > 0.0f ? std::numeric_limits<float>::infinity() : 0.0f);
        float minSlip;
        if (wd.isBraking) {
            minSlip = quotient < 0.0f ? 0.0f
                                      : mathf::min(quotient, mathf::max(std::fabs(brake.ratio * vy), brake.slip));
        } else {
            minSlip = mathf::min(quotient, driveSlip);
            if (minSlip < 0.1f && force != 0.0f) minSlip = 0.1f;
        }
        if (std::fabs(wd.tireSlip.y) < minSlip) wd.tireSlip.y = minSlip * sign(wd.tireSlip.y);

        float slipLength = wd.tireSlip.magnitude();
        Vector2 n = slipLength > 1e-5f ? wd.tireSlip / slipLength : Vector2(0.0f, 0.0f);
        float lx = std::fabs(n.x * g), ly = std::fabs(n.y * g);
        wd.tireForce.x = mathf::clamp(wd.localRigForce.x, -lx, lx);
        if (wd.isBraking) {
            float l = mathf::min(ly, force);
            wd.tireForce.y = mathf::clamp(wd.localRigForce.y, -l, l);
        } else {
            wd.tireForce.y = mathf::clamp(force, -ly, ly);
        }
        if (wd.holding) {
            // Standing still the tyre grips statically, as far as its grip
            // goes in any direction (the slip direction above says nothing at
            // rest), and along the wheel as far as the brake holds it.
            Vector2 hold = wd.localRigForce;
            if (wd.isBraking) {
                float along = mathf::min(g, force);
                hold.y = mathf::clamp(hold.y, -along, along);
            } else {
                hold.y = wd.tireForce.y;
            }
            float length = hold.magnitude();
            if (length > g) hold *= g / length;
            wd.holdSliding = hold.x != wd.localRigForce.x || (wd.isBraking && hold.y != wd.localRigForce.y);
            wd.tireForce = hold;
        }
        wd.dragForce = wd.localVelocity * (-0.001f * g * wd.localVelocity.magnitude() * drag);
    } else {
        wd.tireSlip = Vector2(0.0f, 0.0f);
        wd.tireForce = Vector2(0.0f, 0.0f);
        wd.dragForce = Vector2(0.0f, 0.0f);
    }

    // Spin: the share of the demanded force the tyre does not pass on makes
    // a braked wheel turn slower than the ground and a driven one faster.
    // The force-to-slip values are clamped to 1 N when tuned through
    // validate(); code that writes them directly could leave 0, and 0 / 0
    // would make the wheel's spin (and from it the whole car) NaN.
    const float toMaxSlip = mathf::max(wd.isBraking ? brakeForceToMaxSlip : driveForceToMaxSlip, 1.0f);
    float surplus = mathf::clamp01((std::fabs(force) - std::fabs(wd.tireForce.y)) / toMaxSlip);
    if (wd.isBraking)
        wd.angularVelocity = (vy - mathf::clamp(brake.ratio * surplus * vy, -brake.slip, brake.slip)) / radius;
    else
        wd.angularVelocity = (vy + sign(force) * driveSlip * surplus) / radius;
}

Vector3 VehicleController::GetSidewaysForceAppPoint(const WheelData& wd, Vector3 contactPoint) const {
    // Pushing higher up, towards the centre of mass, rolls the body less.
    const bool stepping = pose_.wheel == &wd;
    const Transform* t = stepping ? pose_.transform : wd.transform.get();
    if (!t) return contactPoint;  // the wheel is gone: nothing to lift the point along
    Vector3 at = contactPoint + (stepping ? pose_.up : t->up()) * (antiRoll * wd.forceDistance);
    if (wd.wheel.steer && wd.steerAngle != 0.0f && sign(wd.steerAngle) != sign(wd.tireSlip.x))
        at += (stepping ? pose_.forward : t->forward()) *
              ((m_vehicleFrame.frontPosition - m_vehicleFrame.rearPosition) * (handlingBias - 0.5f));
    return at;
}

void VehicleController::ApplyTireForces(WheelData& wd) {
    if (!wd.grounded) return;
    const bool stepping = pose_.wheel == &wd;
    Rigidbody* rb = stepping ? car_.body : m_rigidbody.get();
    if (!rb) return;
    // Parked and asleep: the forces would only keep the car where it is, and
    // any force would wake it. An input wakes it (fixedUpdate).
    if (rb->isSleeping()) return;
    if (!disallowRuntimeChanges)
        wd.forceDistance = stepping ? wheelForceDistance(rb, pose_.collider, pose_.transform) : wheelForceDistance(wd);
    Vector3 longitudinal = wd.hit.forwardDir * (wd.tireForce.y + wd.dragForce.y);
    rb->addForceAtPosition(longitudinal, wd.hit.point);
    Vector3 at = GetSidewaysForceAppPoint(wd, wd.hit.point);
    Vector3 sideways = wd.hit.sidewaysDir * (wd.tireForce.x + wd.dragForce.x);
    rb->addForceAtPosition(sideways, at);
    if (Collider* ground = wd.hit.collider.get()) {
        Rigidbody* other = ground->attachedRigidbody();
        if (other && !other->isKinematic()) {
            other->addForceAtPosition(-longitudinal, wd.hit.point);
            other->addForceAtPosition(-sideways, at);
        }
    }
}

void VehicleController::ComputeExtendedTireData(WheelData& wd, float referenceDownforce) {
    wd.combinedTireSlip = tire_model::ComputeCombinedSlip(wd.localVelocity, wd.tireSlip);
    wd.downforceRatio = wd.grounded && referenceDownforce > 0.0f ? wd.hit.force / referenceDownforce : 0.0f;
}
