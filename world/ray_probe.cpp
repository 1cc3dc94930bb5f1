#include "world/ray_probe.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/scene/transform.h"

bool RayProbe::isOwn(const engine::Collider* collider) const {
    const engine::Transform* hitT = collider->transform();
    for (const engine::Transform* t = transform(); t; t = t->parent())
        if (t == hitT) return true;
    return false;
}

bool RayProbe::getGroundHit(engine::RaycastHit& hit) {
    if (!enabled() || length <= 0.0f) return false;
    const engine::Transform* t = transform();
    // Along the probe's axis and as long as its frame is scaled: a zombie
    // drawn 1.8 times as large feels 1.8 times as far.
    const engine::Vector3 reach = t->transformVector(direction.normalized() * length);
    engine::Physics::raycastAll(t->position(), reach.normalized(), hits_, reach.magnitude(), layerMask,
                                engine::QueryTriggerInteraction::Ignore);
    for (const engine::RaycastHit& h : hits_) {
        if (!h.collider || isOwn(h.collider)) continue;
        hit = h;
        return true;
    }
    return false;
}
