#pragma once
// The physics facade: world settings and scene queries. Queries run against
// the physics world's current state (bodies as of the last fixed step,
// colliders added or changed since then included).
//
// Layer masks select the colliders' object layers; the default mask leaves
// out the "Ignore Raycast" layer (2). Results are sorted by distance where
// there are several.

#include <cstdint>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/layer_mask.h"

namespace engine {

class Physics {
public:
    static constexpr uint32_t kDefaultRaycastLayers = LayerMask::defaultRaycastLayers;
    static constexpr uint32_t kAllLayers = LayerMask::everything;

    static Vector3 gravity();
    // A non-finite gravity is refused with a log line.
    static void setGravity(Vector3 g);

    // The layer collision matrix (symmetric, everything collides at start).
    static void ignoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool getIgnoreLayerCollision(int layer1, int layer2);
    // Layers that collide with `layer`, as a mask.
    static uint32_t layerCollisionMask(int layer);

    // What QueryTriggerInteraction::UseGlobal means (true at start).
    static bool queriesHitTriggers();
    static void setQueriesHitTriggers(bool hit);

    // Nearest hit along the ray. A zero direction or a non-finite input hits nothing.
    static bool raycast(Vector3 origin, Vector3 direction, RaycastHit* hit = nullptr,
                        float maxDistance = mathf::Infinity, uint32_t layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool raycast(Vector3 origin, Vector3 direction, float maxDistance, uint32_t layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
        return raycast(origin, direction, nullptr, maxDistance, layerMask, triggers);
    }
    // Every collider the ray crosses (one hit per collider), nearest first.
    static std::vector<RaycastHit> raycastAll(Vector3 origin, Vector3 direction, float maxDistance = mathf::Infinity,
                                              uint32_t layerMask = kDefaultRaycastLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // The same into storage the caller owns, for callers that query every
    // step: `hits` is cleared and refilled, its capacity kept. Returns the count.
    static int raycastAll(Vector3 origin, Vector3 direction, std::vector<RaycastHit>& hits,
                          float maxDistance = mathf::Infinity, uint32_t layerMask = kDefaultRaycastLayers,
                          QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Sweeps a sphere; colliders the sphere already overlaps at the origin are not reported.
    static bool sphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit* hit = nullptr,
                           float maxDistance = mathf::Infinity, uint32_t layerMask = kDefaultRaycastLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Colliders touching or inside the sphere, in no particular order.
    static std::vector<Collider*> overlapSphere(Vector3 center, float radius, uint32_t layerMask = kAllLayers,
                                                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // The same into storage the caller owns (cleared and refilled); returns the count.
    static int overlapSphere(Vector3 center, float radius, std::vector<Collider*>& results,
                             uint32_t layerMask = kAllLayers,
                             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool checkSphere(Vector3 center, float radius, uint32_t layerMask = kAllLayers,
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Gravity, the layer matrix and the trigger default back to their start values.
    static void resetStatics();
};

}  // namespace engine
