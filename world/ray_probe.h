#pragma once
// RayProbe: a short ray from its object along one of its own axes, asked
// when needed: is there something within `length`, where, and what. A
// walking figure feels the ground under and ahead of it and what stands in
// its way with these instead of wheel colliders, which would push its body
// with their suspension force.
//
// The ray leaves out triggers and the colliders of the objects the probe
// hangs under (the figure's own body). A disabled probe touches nothing.
// Cost: one ray query per call, into storage the probe keeps.

#include <vector>

#include "engine/math/vector3.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/layer_mask.h"
#include "engine/scene/component.h"

class RayProbe : public engine::ComponentOf<RayProbe> {
public:
    // In the probe's own frame; (0, -1, 0) feels the ground below.
    engine::Vector3 direction{0.0f, -1.0f, 0.0f};
    float length = 0.5f;  // in the probe's frame: scaled with it
    uint32_t layerMask = engine::LayerMask::defaultRaycastLayers;

    // The nearest collider the ray meets; false (hit untouched) when none.
    bool getGroundHit(engine::RaycastHit& hit);
    bool isGrounded() {
        engine::RaycastHit hit;
        return getGroundHit(hit);
    }

    // Whether the collider belongs to the object the probe hangs under.
    bool isOwn(const engine::Collider* collider) const;

private:
    std::vector<engine::RaycastHit> hits_;
};
