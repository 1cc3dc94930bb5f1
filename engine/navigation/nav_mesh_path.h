#pragma once
// A path on the navigation mesh as the corners of its string-pulled line.

#include "engine/math/vector3.h"

#include <vector>

namespace engine {

enum class NavMeshPathStatus {
    Complete,  // the corners run from the start to the goal
    Partial,   // the goal is off the mesh or unreachable (or the corner cap was hit):
               // the corners end at the reachable point nearest to it
    Invalid,   // no path: the start is off the mesh, or nothing was asked yet
};

const char* navMeshPathStatusName(NavMeshPathStatus status);

struct NavMeshPath {
    // Traffic steers by the next two corners and the route line draws them
    // all; 64 holds any route across the city with room to spare.
    static constexpr int maxCorners = 64;

    NavMeshPathStatus status = NavMeshPathStatus::Invalid;
    // corners.front() is the start on the mesh; corners.back() is the goal
    // on the mesh when the status is Complete.
    std::vector<Vector3> corners;

    void clearCorners() {
        corners.clear();
        status = NavMeshPathStatus::Invalid;
    }
    // Sum of the straight legs between corners.
    float length() const;
};

}  // namespace engine
