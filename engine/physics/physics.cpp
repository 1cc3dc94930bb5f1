/*
 * Holds the physics settings in one process-wide record and forwards scene queries to the world.
 * Each query converts its vectors to Bullet's type, resolves the layer mask and trigger option
 * into one filter, calls WorldImpl and translates the records it gets back into public types. The
 * overloads that return a vector wrap those that fill the caller's storage. The layer matrix
 * carries a version number, so code that caches its rows can tell when they have changed.
 */
#include "engine/physics/physics.h"

#include <array>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/internal/bullet_convert.h"
#include "engine/physics/internal/world_impl.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace engine {

namespace {

// Bit b of matrix[a] is set when layers a and b collide, so a row of all ones collides with
// everything. Both halves of the matrix are stored and must be kept equal.
struct Statics {
    Vector3 gravity{0.0f, -9.81f, 0.0f};
    std::array<uint32_t, 32> matrix;
    uint64_t matrixVersion = 0;
    bool queriesHitTriggers = true;
    Statics() { matrix.fill(~0u); }
};

// Built on first use, so it is ready even when other static initialisers call in early.
Statics& statics() {
    static Statics s;
    return s;
}

// Guards both the row index and the shift count; shifting a 32-bit value by 32 or more is
// undefined.
bool validLayer(int l) { return l >= 0 && l < 32; }

// UseGlobal is resolved here, at the time of the query, so a later setQueriesHitTriggers() affects
// only later queries.
physics_detail::QueryFilter makeFilter(uint32_t mask, QueryTriggerInteraction q) {
    physics_detail::QueryFilter f;
    f.layerMask = mask;
    f.hitTriggers = q == QueryTriggerInteraction::Collide ||
                    (q == QueryTriggerInteraction::UseGlobal && statics().queriesHitTriggers);
    return f;
}

RaycastHit toHit(const physics_detail::QueryHit& h) {
    RaycastHit r;
    r.point = physics_detail::fromBt(h.point);
    r.normal = physics_detail::fromBt(h.normal);
    r.distance = h.distance;
    r.triangleIndex = h.triangleIndex;
    r.collider = h.collider ? h.collider->owner : nullptr;
    return r;
}

}  // namespace

namespace physics_detail {
// An out-of-range layer gives an empty mask, that is, one that collides with nothing.
uint32_t layerCollisionBits(int layer) { return validLayer(layer) ? statics().matrix[static_cast<size_t>(layer)] : 0u; }
uint64_t layerMatrixVersion() { return statics().matrixVersion; }
}  // namespace physics_detail

Vector3 Physics::gravity() { return statics().gravity; }

void Physics::setGravity(Vector3 g) {
    if (!physics_detail::finite(g)) {
        Log::error("Physics: gravity is not finite; ignored");
        return;
    }
    statics().gravity = g;
}

// Writes both halves of the symmetric matrix. Ignoring layers 3 and 5 clears bit 5 of row 3 and
// bit 3 of row 5; with the same layer given twice, both writes touch the same bit.
void Physics::ignoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (!validLayer(layer1) || !validLayer(layer2)) {
        Log::error("Physics: layer numbers must be between 0 and 31");
        return;
    }
    auto& m = statics().matrix;
    uint32_t before1 = m[static_cast<size_t>(layer1)], before2 = m[static_cast<size_t>(layer2)];
    if (ignore) {
        m[static_cast<size_t>(layer1)] &= ~(1u << layer2);
        m[static_cast<size_t>(layer2)] &= ~(1u << layer1);
    } else {
        m[static_cast<size_t>(layer1)] |= 1u << layer2;
        m[static_cast<size_t>(layer2)] |= 1u << layer1;
    }
    // Repeating a setting that already holds leaves the version alone, so cached copies of the
    // matrix are not needlessly thrown away.
    if (before1 != m[static_cast<size_t>(layer1)] || before2 != m[static_cast<size_t>(layer2)])
        ++statics().matrixVersion;
}

// The stored bit means "collides", hence the negation. An invalid layer answers false without
// logging.
bool Physics::getIgnoreLayerCollision(int layer1, int layer2) {
    if (!validLayer(layer1) || !validLayer(layer2)) return false;
    return !((statics().matrix[static_cast<size_t>(layer1)] >> layer2) & 1u);
}

uint32_t Physics::layerCollisionMask(int layer) { return physics_detail::layerCollisionBits(layer); }

bool Physics::queriesHitTriggers() { return statics().queriesHitTriggers; }
void Physics::setQueriesHitTriggers(bool hit) { statics().queriesHitTriggers = hit; }

bool Physics::raycast(Vector3 origin, Vector3 direction, RaycastHit* hit, float maxDistance, uint32_t layerMask,
                      QueryTriggerInteraction triggers) {
    physics_detail::QueryHit h;
    bool found = physics_detail::WorldImpl::instance().raycast(physics_detail::toBt(origin),
                                                               physics_detail::toBt(direction), maxDistance,
                                                               makeFilter(layerMask, triggers), &h);
    // On a miss the caller's hit keeps its old contents, so it means something only when the
    // result is true.
    if (found && hit) *hit = toHit(h);
    return found;
}

std::vector<RaycastHit> Physics::raycastAll(Vector3 origin, Vector3 direction, float maxDistance, uint32_t layerMask,
                                            QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> out;
    raycastAll(origin, direction, out, maxDistance, layerMask, triggers);
    return out;
}

int Physics::raycastAll(Vector3 origin, Vector3 direction, std::vector<RaycastHit>& out, float maxDistance,
                        uint32_t layerMask, QueryTriggerInteraction triggers) {
    // Scratch storage that keeps its capacity between calls; each thread has its own, so queries
    // on different threads do not share it.
    thread_local std::vector<physics_detail::QueryHit> hits;
    physics_detail::WorldImpl::instance().raycastAll(physics_detail::toBt(origin), physics_detail::toBt(direction),
                                                     maxDistance, makeFilter(layerMask, triggers), hits);
    out.clear();
    for (const auto& h : hits) out.push_back(toHit(h));
    return static_cast<int>(out.size());
}

bool Physics::sphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit* hit, float maxDistance,
                         uint32_t layerMask, QueryTriggerInteraction triggers) {
    physics_detail::QueryHit h;
    bool found = physics_detail::WorldImpl::instance().sphereCast(
        physics_detail::toBt(origin), radius, physics_detail::toBt(direction), maxDistance,
        makeFilter(layerMask, triggers), &h);
    if (found && hit) *hit = toHit(h);
    return found;
}

std::vector<Collider*> Physics::overlapSphere(Vector3 center, float radius, uint32_t layerMask,
                                              QueryTriggerInteraction triggers) {
    std::vector<Collider*> out;
    overlapSphere(center, radius, out, layerMask, triggers);
    return out;
}

int Physics::overlapSphere(Vector3 center, float radius, std::vector<Collider*>& out, uint32_t layerMask,
                           QueryTriggerInteraction triggers) {
    thread_local std::vector<physics_detail::ColliderRec*> found;
    physics_detail::WorldImpl::instance().overlapSphere(physics_detail::toBt(center), radius,
                                                        makeFilter(layerMask, triggers), found);
    out.clear();
    for (auto* c : found) out.push_back(c->owner);
    return static_cast<int>(out.size());
}

// Runs the full overlap query and tests its count, so it costs as much as overlapSphere(). The
// static list spares an allocation per call; the pointers left in it are not read again, since the
// next call clears them first.
bool Physics::checkSphere(Vector3 center, float radius, uint32_t layerMask, QueryTriggerInteraction triggers) {
    thread_local std::vector<Collider*> found;
    return overlapSphere(center, radius, found, layerMask, triggers) > 0;
}

void Physics::resetStatics() {
    Statics& s = statics();
    s.gravity = Vector3(0.0f, -9.81f, 0.0f);
    // Looks at each row before overwriting it, so that a matrix already at its defaults does not
    // count as a change.
    bool changed = false;
    for (auto& row : s.matrix) {
        changed = changed || row != ~0u;
        row = ~0u;
    }
    // The version moves on and is not set back to 0, since a reused number could match one a
    // reader had already seen and hide the change.
    if (changed) ++s.matrixVersion;
    s.queriesHitTriggers = true;
}

// --- plain result types -----------------------------------------------------------

Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? collider->transform() : nullptr; }
GameObject* Collision::gameObject() const { return collider ? collider->gameObject() : nullptr; }
Transform* Collision::transform() const { return collider ? collider->transform() : nullptr; }

}  // namespace engine
