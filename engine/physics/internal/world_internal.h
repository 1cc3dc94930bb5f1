#pragma once
// Shared by the physics world's files (registration, body building, the
// step, the wheel pass, contacts, queries): how a Bullet object leads back
// to its records, the query filters, and the exact ray tests the wheels and
// the queries both use.

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <cstring>

#include "engine/physics/internal/bullet_convert.h"
#include "engine/physics/internal/world_impl.h"

namespace engine::physics_detail {

// Contacts closer than this count as touching; Bullet keeps points a little
// beyond contact, which would otherwise make resting pairs flicker.
constexpr float kContactOffset = 0.01f;

inline ObjectTag* tagOf(const btCollisionObject* o) { return o ? static_cast<ObjectTag*>(o->getUserPointer()) : nullptr; }

inline ColliderRec* childCollider(const BodyRec* b, int index) {
    if (b->solids.empty()) return nullptr;
    if (b->solids.size() == 1) return b->solids[0];
    if (index >= 0 && static_cast<size_t>(index) < b->solids.size()) return b->solids[static_cast<size_t>(index)];
    return b->solids[0];
}

// Static scenery: a collider on no body, trigger or not.
inline bool isScenery(const ObjectTag& t) { return t.kind == ObjectTag::Standalone && !t.body; }

// Bit for bit, so a NaN the game wrote compares equal to itself and is
// reported once rather than every step.
inline bool samePose(Vector3 a, Vector3 b) { return std::memcmp(&a, &b, sizeof(Vector3)) == 0; }
inline bool samePose(Quaternion a, Quaternion b) { return std::memcmp(&a, &b, sizeof(Quaternion)) == 0; }

// The group the records' transform listeners are in: muted around the
// world's own writes of body poses.
int physicsListenerGroup();

ColliderRec* resolveWrapper(const btCollisionObjectWrapper* w);
bool onContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0, int index0,
                    const btCollisionObjectWrapper* w1, int part1, int index1);
bool acceptObject(const btCollisionObject* obj, const QueryFilter& f);
bool acceptCollider(const ColliderRec* c, const QueryFilter& f);
ColliderRec* resolveLocal(const btCollisionObject* obj, const btCollisionWorld::LocalShapeInfo* info, int* triangle);
ColliderRec* resolveLocalIndex(const btCollisionObject* obj, int child);
bool rayShape(const btCollisionShape* shape, const btTransform& frame, const btVector3& from, const btVector3& to,
              float& fraction, btVector3& normal);
bool analyticShape(const btCollisionShape* s);
btTransform colliderWorldFrame(const ColliderRec& c);
void recordChain(ColliderRec& c);
void recordBodyChain(ColliderRec& c, const Transform* bodyT);

// Calls hit(childIndex, fraction, normal) for each primitive the ray meets;
// false when the object has other shapes and Bullet must test it.
template <class F>
bool rayObjectAnalytic(const btCollisionObject* obj, const btVector3& from, const btVector3& to, F&& hit) {
    const btCollisionShape* shape = obj->getCollisionShape();
    const btTransform& tr = obj->getWorldTransform();
    float f;
    btVector3 n;
    if (analyticShape(shape)) {
        if (rayShape(shape, tr, from, to, f, n)) hit(-1, f, n);
        return true;
    }
    if (shape->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) return false;
    const auto* c = static_cast<const btCompoundShape*>(shape);
    for (int i = 0; i < c->getNumChildShapes(); ++i) {
        int type = c->getChildShape(i)->getShapeType();
        if (!analyticShape(c->getChildShape(i)) && type != EMPTY_SHAPE_PROXYTYPE) return false;
    }
    for (int i = 0; i < c->getNumChildShapes(); ++i) {
        if (!analyticShape(c->getChildShape(i))) continue;
        if (rayShape(c->getChildShape(i), tr * c->getChildTransform(i), from, to, f, n)) hit(i, f, n);
    }
    return true;
}

struct ClosestRay : btCollisionWorld::RayResultCallback {
    const QueryFilter& filter;
    btVector3 from, to;
    mutable ColliderRec* rec = nullptr;
    mutable btVector3 normal{0, 0, 0};
    mutable int triangle = -1;
    mutable float closest = 1.0f;
    ClosestRay(const QueryFilter& f, const btVector3& a, const btVector3& b) : filter(f), from(a), to(b) {
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!acceptObject(obj, filter)) return false;
        bool handled = rayObjectAnalytic(obj, from, to, [&](int child, float f, const btVector3& n) {
            ColliderRec* c = resolveLocalIndex(obj, child);
            if (!acceptCollider(c, filter) || f > closest) return;
            closest = f;
            rec = c;
            normal = n;
            triangle = -1;
        });
        return !handled;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        int tri = -1;
        ColliderRec* c = resolveLocal(r.m_collisionObject, r.m_localShapeInfo, &tri);
        if (!acceptCollider(c, filter) || r.m_hitFraction > closest) return m_closestHitFraction;
        closest = r.m_hitFraction;
        m_closestHitFraction = r.m_hitFraction;
        rec = c;
        triangle = tri;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

}  // namespace engine::physics_detail
