#pragma once
// The cubic curve of a road section. Handles are offsets: handle1 from point1,
// handle2 from point2, so the control points are point1, point1 + handle1,
// point2 + handle2 and point2.

#include "engine/math/vector3.h"

namespace VaroZuva {

class MCRoadBez {
public:
    MCRoadBez() = default;
    MCRoadBez(engine::Vector3 point1, engine::Vector3 handle1, engine::Vector3 handle2, engine::Vector3 point2);

    engine::Vector3 point1;
    engine::Vector3 handle1;
    engine::Vector3 handle2;
    engine::Vector3 point2;

    // point1 at 0, point2 at 1. Recomputes the coefficients on every call (the
    // fields may have been moved since) and keeps the result in cachedValue.
    engine::Vector3 pointAtTime(float inTime);

    // The coefficients of the last evaluation, per component: p(t) = p0 + C t + B t^2 + A t^3.
    engine::Vector3 coefficientA() const { return {Ax, Ay, Az}; }
    engine::Vector3 coefficientB() const { return {Bx, By, Bz}; }
    engine::Vector3 coefficientC() const { return {Cx, Cy, Cz}; }
    engine::Vector3 cached() const { return cachedValue; }

private:
    float Ax = 0, Ay = 0, Az = 0, Bx = 0, By = 0, Bz = 0, Cx = 0, Cy = 0, Cz = 0;
    engine::Vector3 cachedValue;
};

}  // namespace VaroZuva
