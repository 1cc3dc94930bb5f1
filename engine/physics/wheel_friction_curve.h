#pragma once
// A tyre friction curve: slip (m/s) in, friction coefficient out, scaled by the
// wheel's load and the stiffness. Two pieces: a rise from (0, 0) to the
// extremum, flat there, then an S-shaped move to the asymptote, flat again and
// constant beyond it. With every field zero the curve gives exactly zero, which
// the car controller relies on to take the tyre forces into its own hands.

namespace engine {

struct WheelFrictionCurve {
    float extremumSlip = 1.0f;
    float extremumValue = 1.0f;
    float asymptoteSlip = 2.0f;
    float asymptoteValue = 0.5f;
    float stiffness = 1.0f;

    // Friction coefficient at |slip|, stiffness included; never negative slip in.
    float evaluate(float slip) const;
    bool isZero() const {
        return extremumSlip == 0.0f && extremumValue == 0.0f && asymptoteSlip == 0.0f && asymptoteValue == 0.0f &&
               stiffness == 0.0f;
    }
};

// Suspension spring: spring and damper rates and the rest position as a share
// of the travel (0 fully extended, 1 fully compressed).
struct JointSpring {
    float spring = 35000.0f;
    float damper = 4500.0f;
    float targetPosition = 0.5f;
};

}  // namespace engine
