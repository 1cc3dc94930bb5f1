#pragma once
// A half-line from origin along a unit direction.

#include "engine/math/vector3.h"

namespace engine {

struct Ray {
    Vector3 origin;
    Vector3 direction = Vector3::forward;  // always unit length (or zero when given zero)

    constexpr Ray() = default;
    Ray(Vector3 origin_, Vector3 direction_) : origin(origin_), direction(direction_.normalized()) {}

    Vector3 getPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
