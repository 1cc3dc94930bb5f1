#pragma once
// The vertex and node arithmetic of the deformable fences and mud, on plain
// values: dents, craters, node pushes and the spring-back steps. Everything
// is in the caller's local frame; `random` gives a random unit vector.

#include <functional>
#include <vector>

#include "engine/math/vector3.h"

namespace deform {

using RandomUnit = std::function<engine::Vector3()>;

// v held within maxDeform of its stored place s, along its displacement.
engine::Vector3 clampToMax(engine::Vector3 v, engine::Vector3 s, float maxDeform);

struct Dent {
    float radius = 1.0f;
    float noise = 0.1f;
    float maxDeform = 0.5f;
    bool inwards = false;  // towards the mesh's origin instead of along c
};
// Pushes every vertex within radius of each point by c x falloff (fences).
// A radius of 0 or less dents nothing.
void dent(std::vector<engine::Vector3>& verts, const std::vector<engine::Vector3>& stored,
          const std::vector<engine::Vector3>& points, engine::Vector3 c, const Dent& d, const RandomUnit& random);

struct Crater {
    float outerRadius = 1.0f;
    float maxDeform = 0.4f;
    float outerMultiplier = 0.5f;
    float outerRipples = 2.0f;
    float noise = 0.0f;
};
// Presses a rippled crater along local down around each point (mud);
// returns whether any vertex moved.
bool crater(std::vector<engine::Vector3>& verts, const std::vector<engine::Vector3>& stored,
            const std::vector<engine::Vector3>& points, const Crater& c, const RandomUnit& random);

struct NodePush {
    float radius = 1.0f;
    float noise = 0.1f;
    float maxDeform = 0.5f;
    float nodeRadius = 0.5f;
    float rotationStep = 10.0f;  // degrees at full falloff
    float maxRotation = 14.0f;   // degrees per axis and impact
};
// One node: position (in its parent) and folded Euler angles, its stored
// position, its distance d from the impact and the contact vector c.
// Returns whether it counts as moved.
bool pushNode(engine::Vector3& position, engine::Vector3& angles, engine::Vector3 stored, float d, engine::Vector3 c,
              const NodePush& p, const RandomUnit& random);

// Euler angles above 180 folded into the negative range.
engine::Vector3 foldAngles(engine::Vector3 angles);

// One spring-back step of factor k towards the stored places; returns
// whether every vertex was within cap of its place before the step.
bool springBack(std::vector<engine::Vector3>& verts, const std::vector<engine::Vector3>& stored, float k, float cap);

}  // namespace deform
