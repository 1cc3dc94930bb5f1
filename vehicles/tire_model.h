#pragma once
// The tyre model's arithmetic on plain values: the drive-force curve and its
// shaping function, the axle balances, brake settings and combined slip. The
// car controller calls these for every wheel in every physics step; they are
// apart from it so that each number can be checked on its own.

#include "engine/math/vector2.h"

namespace tire_model {

// The curve exponent is a logarithm; it is computed again only when the
// curve shape changes.
struct ForceBiasCache {
    float lastBias = -1.0f;
    float lastExponent = 0.0f;
};

// 0 at x <= 0, 1 at x >= 1; in between x raised to -log2(b) (linear at b = 0.5).
float Bias(float x, float b, ForceBiasCache& cache);
// Odd in x; a bias above 0.5 keeps the value near 1 longer, below 0.5 drops it early.
float BiasedLerp(float x, float bias, ForceBiasCache& cache);

struct DriveCurve {
    float maxSpeedForward = 27.78f;
    float maxSpeedReverse = 12.0f;
    float forceCurveShape = 0.5f;
};

// The force a driven wheel gives for the demanded force `demand` with limit
// `limit` at the car's forward speed `speed`: full force against the motion,
// falling towards top speed with the motion, and beyond top speed a force
// that opposes the motion whatever the demand.
float ComputeDriveForce(float demand, float limit, float speed, const DriveCurve& curve, ForceBiasCache& cache);

// 1 on every wheel at bias 0.5; bias 1 puts everything on the front
// (positionRatio 1) wheels, bias 0 on the rear.
float GetRampBalancedValue(float value, float bias, float positionRatio);
// 1 on every wheel at bias 0.5, 2 on the favoured axle at 0 or 1.
float GetBalancedValue(float value, float bias, float positionRatio);

enum class BrakeMode { Slip = 0, Ratio = 1 };
struct BrakeValues {
    float slip = 0.0f;
    float ratio = 0.0f;
};
BrakeValues ComputeBrakeValues(float forwardVelocity, BrakeMode mode, float maxSlip, float maxRatio);

float ComputeCombinedSlip(engine::Vector2 localVelocity, engine::Vector2 tireSlip);

// +1 for x >= 0 (zero counts as positive), -1 otherwise.
inline float sign(float x) { return x >= 0.0f ? 1.0f : -1.0f; }

}  // namespace tire_model
