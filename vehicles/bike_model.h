#pragma once
// The motorbike's arithmetic on plain values, apart from the component so
// each number can be checked on its own: the automatic gearbox's choice, the
// efficiency table lookup, the steering divisor, the rear wheel's slide
// value, the bank of the ground under the wheels and the roll and pitch read
// from a rotation. Angles in degrees, speeds in km/h.

#include <cstddef>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace bike_model {

// What the automatic gearbox wants this frame: -1 down, 0 stay, +1 up
// (before the shift delay and the gear limits are checked). Gear 0 is reverse.
int wantedShift(int gear, float accel, float speedKmh, float motorRPM, float shiftUpRPM, float shiftDownRPM);

// The efficiency table entry for an engine speed; never outside the table.
size_t efficiencyIndex(float motorRPM, float rpmPerEntry, size_t tableLength);

// Divides the steering lock by speed: 1 up to maxSteerAngle km/h (scaled by
// the bike's size), growing with speed, never above maxSteerAngle.
float steerDivisor(float speedKmh, float scaleX, float maxSteerAngle);

// The rear wheel's sideways stiffness outside a gravity zone: the slide
// curve's value, cut by the handbrake and the lean, plus the bank.
float rearSlideValue(float slideCurve, bool handbrake, float leanCurve, float surfaceAngle);

// Bank of the ground under the two contacts, -90..90: the angle between the
// plane the contacts' mean normal makes with the wheel line and the plane
// the wheel line makes with world up, signed by the first's y.
float surfaceAngle(engine::Vector3 frontPoint, engine::Vector3 rearPoint, engine::Vector3 frontNormal,
                   engine::Vector3 rearNormal);

// asin(2(xy + zw)) in degrees, the argument clamped to [-1, 1]: rounding of a
// unit quaternion can pass 1, where asin gives NaN.
float rollDegrees(engine::Quaternion q);
// atan2(2(wx - yz), 1 - 2(x^2 + z^2)) in degrees.
float pitchDegrees(engine::Quaternion q);


}  // namespace bike_model
