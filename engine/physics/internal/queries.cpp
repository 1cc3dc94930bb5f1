// Queries: what a ray, a swept sphere or an overlap accepts, the exact
// box and sphere ray tests, and the raycast, sweep and overlap calls.

#include "engine/physics/internal/world_internal.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/collider.h"

namespace engine::physics_detail {

// Coarse test for one Bullet object, made before its shapes are looked at. A body carries several
// colliders under one object, so here it is refused only when it is the ignored body or has no
// solids; layers and triggers of its children are left to acceptCollider. A standalone collider is
// decided here in full. Objects without a tag are refused.
bool acceptObject(const btCollisionObject* obj, const QueryFilter& f) {
    ObjectTag* t = tagOf(obj);
    if (!t) return false;
    if (t->kind == ObjectTag::Body) return t->body != f.ignoreBody && !t->body->solids.empty();
    const ColliderRec* c = t->collider;
    // The null check on ignoreBody matters: without it a filter that ignores nothing would refuse
    // colliders that have no body, since both pointers would be null.
    if (f.ignoreBody && c->body == f.ignoreBody) return false;
    if (c->trigger && !f.hitTriggers) return false;
    // Bit number layer of the mask decides: layer 3 passes with mask 8 (binary 1000) and fails
    // with mask 7. The layer must be smaller than the mask's width in bits, or the shift is
    // undefined.
    return (f.layerMask >> c->layer) & 1u;
}

// The per-collider test, run on the result of resolveLocal and its relatives. They return null for
// an untagged object, which is refused here so callers need no check of their own.
bool acceptCollider(const ColliderRec* c, const QueryFilter& f) {
    if (!c) return false;
    if (c->trigger && !f.hitTriggers) return false;
    if (f.ignoreBody && c->body == f.ignoreBody) return false;
    return (f.layerMask >> c->layer) & 1u;
}

// Turns a Bullet hit into the collider it belongs to. m_triangleIndex has two meanings: for a
// standalone mesh it is the triangle, while for a body's compound shape Bullet stores the child
// index there. The triangle output is written only in the mesh case, so callers set it to -1
// first.
ColliderRec* resolveLocal(const btCollisionObject* obj, const btCollisionWorld::LocalShapeInfo* info, int* triangle) {
    ObjectTag* t = tagOf(obj);
    if (!t) return nullptr;
    if (t->kind == ObjectTag::Standalone) {
        if (triangle && info && t->collider->kind == ShapeKind::TriangleMesh) *triangle = info->m_triangleIndex;
        return t->collider;
    }
    return childCollider(t->body, info ? info->m_triangleIndex : -1);
}

// Exact ray tests for boxes and spheres. Bullet casts rays at convex shapes
// iteratively, which leaves millimetres of noise in the hit distance: enough
// to make a wheel's stiff spring jitter on a box floor.
bool rayShape(const btCollisionShape* shape, const btTransform& frame, const btVector3& from, const btVector3& to,
              float& fraction, btVector3& normal) {
    // The ray is moved into the shape's frame, where the box is axis aligned and the sphere sits
    // at the origin. The direction d is kept at full length, so each t below is already a fraction
    // from 0 to 1 of the ray. A shape that is not a box is cast to a sphere, so analyticShape must
    // hold for it.
    btTransform inv = frame.inverse();
    btVector3 a = inv * from, b = inv * to, d = b - a;
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
        float tmin = 0.0f, tmax = 1.0f;
        int axis = -1;
        float sign = 0.0f;
        for (int i = 0; i < 3; ++i) {
            // The ray runs parallel to this pair of faces. Dividing by d[i] would blow up; either
            // the start lies outside the pair and the ray can't hit, or this axis sets no limit.
            if (std::fabs(d[i]) < 1e-12f) {
                if (a[i] < -h[i] || a[i] > h[i]) return false;
                continue;
            }
            // Where the ray crosses the two faces of this axis. With h = 1, a = -3 and d = 4, t1
            // is 0.5 and t2 is 1: it enters through the negative face halfway along, so the
            // normal's sign is -1.
            float t1 = (-h[i] - a[i]) / d[i], t2 = (h[i] - a[i]) / d[i];
            float s = -1.0f;
            // A ray going in the negative direction meets the positive face first, so the order is
            // swapped and the normal points the positive way.
            if (t1 > t2) {
                std::swap(t1, t2);
                s = 1.0f;
            }
            // The last face entered is the one that is hit. The comparison is strict, so a ray
            // that starts exactly on a face (t1 = 0) sets no axis and counts as starting inside.
            if (t1 > tmin) {
                tmin = t1;
                axis = i;
                sign = s;
            }
            tmax = std::min(tmax, t2);
            // The box is left on one axis before it is entered on another. As tmax starts at 1,
            // this also refuses a box beyond the end of the ray.
            if (tmin > tmax) return false;
        }
        if (axis < 0) return false;  // starts inside
        btVector3 n(0, 0, 0);
        n[axis] = sign;
        fraction = tmin;
        normal = frame.getBasis() * n;
        return true;
    }
    // Sphere.
    float r = static_cast<const btSphereShape*>(shape)->getRadius();
    // Coefficients of |a + d t|^2 = r^2. For radius 1, a start 3 away and a ray of length 4
    // through the centre: qa = 16, qb = -24, qc = 8, the discriminant is 64 and t = (24 - 8) / 32
    // = 0.5.
    float qa = d.dot(d), qb = 2.0f * a.dot(d), qc = a.dot(a) - r * r;
    if (qc <= 0.0f) return false;  // starts inside
    float disc = qb * qb - 4.0f * qa * qc;
    // Both checks must come before the next line: a negative discriminant means the line misses,
    // and qa is zero for a ray of no length.
    if (disc < 0.0f || qa <= 0.0f) return false;
    float t = (-qb - std::sqrt(disc)) / (2.0f * qa);
    if (t < 0.0f || t > 1.0f) return false;
    fraction = t;
    normal = frame.getBasis() * (a + d * t).normalized();
    return true;
}

// Tells which shapes rayShape can take. Adding a type here without a branch there would have it
// read as a sphere.
bool analyticShape(const btCollisionShape* s) {
    int t = s->getShapeType();
    return t == BOX_SHAPE_PROXYTYPE || t == SPHERE_SHAPE_PROXYTYPE;
}

// The same lookup as resolveLocal for the analytic path, which has a child index and no Bullet
// shape info.
ColliderRec* resolveLocalIndex(const btCollisionObject* obj, int child) {
    ObjectTag* t = tagOf(obj);
    if (!t) return nullptr;
    if (t->kind == ObjectTag::Standalone) return t->collider;
    return childCollider(t->body, child);
}

namespace {

// Longest ray the queries cast: float precision of the hit fraction stays
// around a millimetre.
constexpr float kMaxQueryDistance = 10000.0f;

// Gathers the nearest hit on each collider along the ray. Hits come in two ways: needsCollision
// runs the exact tests while Bullet is still choosing objects, and the rest arrive from Bullet's
// narrow phase through addSingleResult. The list is mutable because needsCollision is const.
struct AllRay : btCollisionWorld::RayResultCallback {
    const QueryFilter& filter;
    struct Hit {
        ColliderRec* rec;
        float fraction;
        btVector3 normal;
        int triangle;
    };
    btVector3 from, to;
    mutable std::vector<Hit> hits;
    AllRay(const QueryFilter& f, const btVector3& a, const btVector3& b) : filter(f), from(a), to(b) {
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    }
    // A mesh can report many triangles for one ray, so hits are merged by collider: fractions 0.6
    // and then 0.4 on the same one leave a single entry at 0.4.
    void add(ColliderRec* c, float f, const btVector3& n, int tri) const {
        for (Hit& h : hits) {
            if (h.rec == c) {
                if (f < h.fraction) h = {c, f, n, tri};
                return;
            }
        }
        hits.push_back({c, f, n, tri});
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!acceptObject(obj, filter)) return false;
        bool handled = rayObjectAnalytic(obj, from, to, [&](int child, float f, const btVector3& n) {
            ColliderRec* c = resolveLocalIndex(obj, child);
            if (acceptCollider(c, filter)) add(c, f, n, -1);
        });
        // False keeps Bullet from testing an object that was already answered exactly, which would
        // add its noisier distance as a second candidate.
        return !handled;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        int tri = -1;
        ColliderRec* c = resolveLocal(r.m_collisionObject, r.m_localShapeInfo, &tri);
        if (!acceptCollider(c, filter)) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        add(c, r.m_hitFraction, n, tri);
        // The closest fraction is returned unchanged. Returning the hit's own fraction would
        // shorten the ray and lose colliders behind this one.
        return m_closestHitFraction;
    }
};

// Keeps the nearest accepted hit of a swept shape; rec stays null when there is none.
struct ClosestSweep : btCollisionWorld::ConvexResultCallback {
    const QueryFilter& filter;
    ColliderRec* rec = nullptr;
    btVector3 normal{0, 0, 0}, point{0, 0, 0};
    int triangle = -1;
    explicit ClosestSweep(const QueryFilter& f) : filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return acceptObject(static_cast<btCollisionObject*>(proxy->m_clientObject), filter);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        int tri = -1;
        ColliderRec* c = resolveLocal(r.m_hitCollisionObject, r.m_localShapeInfo, &tri);
        // A sphere that starts inside a collider does not report it.
        if (!acceptCollider(c, filter) || r.m_hitFraction <= 0.0f || r.m_hitFraction > m_closestHitFraction)
            return m_closestHitFraction;
        // Shortening the sweep to this hit lets Bullet drop farther ones, and the test above
        // refuses those that still arrive.
        m_closestHitFraction = r.m_hitFraction;
        rec = c;
        triangle = tri;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Despite the member's name, Bullet gives this point in world space for convex sweeps, so
        // it needs no transform.
        point = r.m_hitPointLocal;
        return r.m_hitFraction;
    }
};

// Collects the colliders that touch a probe object. Bullet reports contact points, several of them
// for one pair at times, so a collider already in the list is not added again.
struct OverlapCollector : btCollisionWorld::ContactResultCallback {
    const QueryFilter& filter;
    const btCollisionObject* self;
    std::vector<ColliderRec*>& out;
    OverlapCollector(const QueryFilter& f, const btCollisionObject* s, std::vector<ColliderRec*>& o)
        : filter(f), self(s), out(o) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return acceptObject(static_cast<btCollisionObject*>(proxy->m_clientObject), filter);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        // The probe may be on either side of the pair, so the other side is picked by comparing
        // with self.
        const btCollisionObjectWrapper* other = w0->getCollisionObject() == self ? w1 : w0;
        ColliderRec* c = resolveWrapper(other);
        // Bullet also reports points that are close but still apart; a positive distance is such a
        // gap and is no overlap.
        if (cp.getDistance() <= 0.0f && acceptCollider(c, filter) &&
            std::find(out.begin(), out.end(), c) == out.end())
            out.push_back(c);
        return 0;
    }
};

}  // namespace

// --- queries ----------------------------------------------------------------------

bool WorldImpl::raycast(const btVector3& from, const btVector3& dir, float maxDistance, const QueryFilter& f,
                        QueryHit* hit) {
    flush();
    float len = dir.length();
    // Written as a negated comparison so that a NaN length is refused as well. An infinite
    // maxDistance is allowed and is cut to kMaxQueryDistance below.
    if (!(len > 1e-12f) || !finite(from) || !finite(dir) || std::isnan(maxDistance) || maxDistance <= 0.0f)
        return false;
    float dist = std::min(maxDistance, kMaxQueryDistance);
    // The direction need not be a unit vector: with length 2 and a distance of 50 it is scaled by
    // 25, and the ray is 50 long.
    btVector3 to = from + dir * (dist / len);
    ClosestRay cb(f, from, to);
    world_->rayTest(from, to, cb);
    if (!cb.rec) return false;
    if (hit) {
        hit->collider = cb.rec;
        hit->point = from.lerp(to, cb.closest);
        hit->normal = cb.normal.length2() > 0 ? cb.normal.normalized() : cb.normal;
        hit->distance = cb.closest * dist;
        hit->triangleIndex = cb.triangle;
    }
    return true;
}

void WorldImpl::raycastAll(const btVector3& from, const btVector3& dir, float maxDistance, const QueryFilter& f,
                           std::vector<QueryHit>& out) {
    flush();
    // Cleared before the input checks, so bad input gives an empty list and not the results of an
    // earlier call.
    out.clear();
    float len = dir.length();
    if (!(len > 1e-12f) || !finite(from) || !finite(dir) || std::isnan(maxDistance) || maxDistance <= 0.0f) return;
    float dist = std::min(maxDistance, kMaxQueryDistance);
    btVector3 to = from + dir * (dist / len);
    AllRay cb(f, from, to);
    world_->rayTest(from, to, cb);
    for (const auto& h : cb.hits) {
        QueryHit q;
        q.collider = h.rec;
        q.point = from.lerp(to, h.fraction);
        q.normal = h.normal.length2() > 0 ? h.normal.normalized() : h.normal;
        q.distance = h.fraction * dist;
        q.triangleIndex = h.triangle;
        out.push_back(q);
    }
    // Hits were stored in the order the objects were visited, which says nothing about distance.
    std::sort(out.begin(), out.end(), [](const QueryHit& a, const QueryHit& b) { return a.distance < b.distance; });
}

bool WorldImpl::sphereCast(const btVector3& from, float radius, const btVector3& dir, float maxDistance,
                           const QueryFilter& f, QueryHit* hit) {
    flush();
    float len = dir.length();
    if (!(len > 1e-12f) || !finite(from) || !finite(dir) || !(radius > 0.0f) || !std::isfinite(radius) ||
        std::isnan(maxDistance) || maxDistance <= 0.0f)
        return false;
    float dist = std::min(maxDistance, kMaxQueryDistance);
    btVector3 to = from + dir * (dist / len);
    btSphereShape sphere(radius);
    ClosestSweep cb(f);
    world_->convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                            btTransform(btQuaternion::getIdentity(), to), cb);
    if (!cb.rec) return false;
    if (hit) {
        hit->collider = cb.rec;
        hit->point = cb.point;
        hit->normal = cb.normal.length2() > 0 ? cb.normal.normalized() : cb.normal;
        // This is how far the sphere's centre travels before touching, not the distance from the
        // start to the contact point.
        hit->distance = cb.m_closestHitFraction * dist;
        hit->triangleIndex = cb.triangle;
    }
    return true;
}

void WorldImpl::overlapSphere(const btVector3& center, float radius, const QueryFilter& f,
                              std::vector<ColliderRec*>& out) {
    flush();
    out.clear();
    if (!finite(center) || !(radius >= 0.0f) || !std::isfinite(radius)) return;
    // A radius of zero is accepted as a point query; the small floor still gives Bullet a sphere
    // with some size.
    btSphereShape sphere(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), center));
    OverlapCollector cb(f, &probe, out);
    world_->contactTest(&probe, cb);
}

}  // namespace engine::physics_detail
