#pragma once
// Where a navigation query met the mesh.

#include "engine/math/vector3.h"

namespace engine {

struct NavMeshHit {
    Vector3 position;
    // For a raycast, the normal of the edge that stopped it (horizontal);
    // for a sampled position, up.
    Vector3 normal;
    float distance = 0.0f;
    int mask = 0;  // area mask bit of the polygon at `position`
    bool hit = false;
};

}  // namespace engine
