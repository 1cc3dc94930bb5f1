#pragma once
// The wheel collider's arithmetic on plain values, apart from the physics
// world so that it can be checked on its own: sprung-mass distribution, the
// suspension force, and one step of a wheel's spin against its tyre forces.
// Units: metres, seconds, kilograms, newtons, radians per second.

#include <cstddef>

#include "engine/physics/wheel_friction_curve.h"

namespace engine::wheel_model {

// Distributes `mass` over `count` wheels standing at (x[i], z[i]) in the body's
// horizontal plane so that the masses sum to `mass` and their moments balance
// about (comX, comZ), as close to an even share as those two conditions allow.
// A centre of mass outside the wheels' footprint cannot be balanced with
// non-negative masses: the wheels on the far side then carry nothing and the
// rest is balanced as well as it can be. Writes `count` values to `out`.
void solveSprungMasses(const float* x, const float* z, size_t count, float mass, float comX, float comZ,
                       float* out);

// Compression as a share of the travel, from the ray distance measured from the
// top of travel (the wheel's centre when fully compressed). 0 at full
// extension; above 1 when the ground is closer than the radius.
inline float compressionFromDistance(float hitDistance, float radius, float suspensionDistance) {
    if (suspensionDistance <= 0.0f) return hitDistance <= radius ? 1.0f : 0.0f;
    return 1.0f - (hitDistance - radius) / suspensionDistance;
}

// Preloaded spring-damper: the sprung weight plus the spring's push away from
// the rest position plus the damper. At rest (compression == target, rate 0) it
// is exactly sprungMass * gravity. `compressionRate` is in m/s.
inline float suspensionForce(float sprungMass, float gravity, const JointSpring& spring, float suspensionDistance,
                             float compression, float compressionRate) {
    return sprungMass * gravity + spring.spring * (compression - spring.targetPosition) * suspensionDistance +
           spring.damper * compressionRate;
}

// The bump stop. `past` is how far the wheel is beyond the top of its travel
// (the ground closer than the radius; negative while within the travel).
// A wheel that is there, or would get there within the step at its
// compression rate (a hard landing crosses the whole travel in less than a
// step), stands on a stiff contact: it takes away the rate that would carry
// it past the top and a fifth of what it is already past, per step. Returns
// what it adds to `suspension` (the spring-damper force already acting, N);
// it never pulls, and adds nothing while the spring and damper suffice.
inline float bumpStopForce(float sprungMass, float gravity, float past, float compressionRate, float suspension,
                           float dt) {
    if (!(dt > 0.0f) || !(past + compressionRate * dt > 0.0f)) return 0.0f;
    float recover = past > 0.0f ? 0.2f * past : past;
    float needed = sprungMass * (compressionRate + recover / dt) / dt;
    float already = suspension - sprungMass * gravity;
    return needed > 0.0f && needed > already ? needed - already : 0.0f;
}

struct SpinInput {
    float angularVelocity = 0.0f;  // rad/s, positive rolling forward
    float radius = 0.5f;
    float inertia = 2.5f;          // kg m^2
    float motorTorque = 0.0f;
    float brakeTorque = 0.0f;
    float dampingRate = 0.25f;
    float dt = 0.02f;
    bool grounded = false;
    float load = 0.0f;             // N, never negative
    float sprungMass = 0.0f;       // kg carried by this wheel
    // Body mass felt at the contact along the forward and sideways directions
    // (rotation included), this wheel's share of it; for the no-overshoot
    // limit. Zero falls back to the sprung mass.
    float forwardMass = 0.0f;
    float sidewaysMass = 0.0f;
    float forwardSpeed = 0.0f;     // contact speed over the ground along the wheel's forward direction
    float sidewaysSpeed = 0.0f;    // and across it
    WheelFrictionCurve forwardFriction;
    WheelFrictionCurve sidewaysFriction;
};

struct SpinResult {
    float angularVelocity = 0.0f;
    float forwardSlip = 0.0f;   // ground speed minus rolling speed: negative when driving, positive when braking
    float sidewaysSlip = 0.0f;
    float forwardForce = 0.0f;  // N on the body along the wheel's forward direction
    float sidewaysForce = 0.0f; // N on the body along the sideways direction
};

// One fixed step of the wheel: motor and damping turn it, the tyre couples it
// to the ground through the friction curves, then the brake slows it. The
// tyre forces are limited to what brings the slip to zero within the step, so
// a stiff curve never makes the wheel or the body oscillate across zero slip.
SpinResult stepWheel(const SpinInput& in);

}  // namespace engine::wheel_model
