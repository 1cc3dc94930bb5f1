/*
 * Keeps a Bullet dynamics world in step with the scene's colliders, rigid bodies and wheels, and
 * turns its results into transforms, contact callbacks and query answers. Changes only mark
 * records; flush() then attaches colliders to bodies, builds shapes and rebuilds bodies, and the
 * queries call it first. physicsStep flushes, takes in moved transforms, flushes again, adds wheel
 * forces and drag, steps Bullet, writes poses back and gathers contacts. contactCallbacks later
 * compares those contacts with the previous set to report enter, stay and exit. Bullet's objects
 * lead back to the records through raw ObjectTag pointers, so a record has to leave the world
 * before it is freed.
 */
#include "engine/physics/internal/world_impl.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/internal/bullet_convert.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/physics/wheel_model.h"
#include "engine/scene/detail/scene_registry.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"

namespace engine::physics_detail {

namespace {

// Contacts closer than this count as touching; Bullet keeps points a little
// beyond contact, which would otherwise make resting pairs flicker.
constexpr float kContactOffset = 0.01f;
// Longest ray the queries cast: float precision of the hit fraction stays
// around a millimetre.
constexpr float kMaxQueryDistance = 10000.0f;

// The first id fills the high 32 bits, so sorted keys go by the first id and then by the second.
// Ids 2 and 5 give 0x0000000200000005. Argument order matters: gatherContacts passes the smaller
// id first so that a pair has a single key, and contactCallbacks splits the key back into the two
// ids.
uint64_t pairKey(uint32_t a, uint32_t b) { return (static_cast<uint64_t>(a) << 32) | b; }

// Null for a null object and for one whose user pointer was never set, such as the probe that
// overlapSphere makes.
ObjectTag* tagOf(const btCollisionObject* o) { return o ? static_cast<ObjectTag*>(o->getUserPointer()) : nullptr; }

// Maps a compound's child number to the collider behind it. rebuildBody fills solids and the
// compound's children in the same order, so one index serves both. With a single solid the index
// is ignored, and an index out of range, such as -1, falls back to the first solid. The result can
// be null, because detachFromBody blanks entries until the body is rebuilt.
ColliderRec* childCollider(const BodyRec* b, int index) {
    if (b->solids.empty()) return nullptr;
    if (b->solids.size() == 1) return b->solids[0];
    if (index >= 0 && static_cast<size_t>(index) < b->solids.size()) return b->solids[static_cast<size_t>(index)];
    return b->solids[0];
}

// Walks outwards from the innermost shape until one carries a record, which buildCollider stores
// on the shape of each collider. A triangle of a mesh carries none and so resolves through its
// parent wrapper. If no shape on the way has one, the tag of the collision object decides.
ColliderRec* resolveWrapper(const btCollisionObjectWrapper* w) {
    const btCollisionObjectWrapper* top = w;
    for (const btCollisionObjectWrapper* p = w; p; p = p->m_parent) {
        if (void* u = p->getCollisionShape()->getUserPointer()) return static_cast<ColliderRec*>(u);
        top = p;
    }
    ObjectTag* t = tagOf(top->getCollisionObject());
    if (!t) return nullptr;
    if (t->kind == ObjectTag::Standalone) return t->collider;
    // No child number is at hand here, so a body with several solids answers with its first.
    return childCollider(t->body, -1);
}

// A null collider, or one without a material, gets a default PhysicMaterial, so callers can pass
// on whatever resolveWrapper gave them.
const PhysicMaterial& materialOf(const ColliderRec* c) {
    static const PhysicMaterial kDefault;
    return c && c->material ? *c->material : kDefault;
}

// Bullet calls this through a global hook for contacts of objects flagged
// CF_CUSTOM_MATERIAL_CALLBACK, which addStandalone and applyBodySettings set. It replaces the
// friction and restitution Bullet worked out with what the combine modes of the two materials
// give.
bool onContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0, int index0,
                    const btCollisionObjectWrapper* w1, int part1, int index1) {
    const PhysicMaterial& m0 = materialOf(resolveWrapper(w0));
    const PhysicMaterial& m1 = materialOf(resolveWrapper(w1));
    // The contact point has one sliding friction value, so only the dynamic coefficients are
    // combined.
    cp.m_combinedFriction =
        PhysicMaterial::combine(m0.dynamicFriction, m0.frictionCombine, m1.dynamicFriction, m1.frictionCombine);
    cp.m_combinedRestitution =
        PhysicMaterial::combine(m0.bounciness, m0.bounceCombine, m1.bounciness, m1.bounceCombine);
    // Smooths bumps at the inner edges of static triangle meshes.
    if (w1->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE &&
        w1->getCollisionObject()->getCollisionShape()->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE) {
        // The mesh side goes first with its own part and triangle index, hence the swapped
        // wrappers; the other branch covers a mesh that is object 0. The test above looks at the
        // object's root shape, so triangles of a mesh inside a body's compound are left as they
        // are.
        btAdjustInternalEdgeContacts(cp, w1, w0, part1, index1);
    } else if (w0->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE &&
               w0->getCollisionObject()->getCollisionShape()->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE) {
        btAdjustInternalEdgeContacts(cp, w0, w1, part0, index0);
    }
    return true;
}

// Decides which pairs the broadphase keeps: never two parts of one body, only
// layers the matrix lets meet, and only pairs where something can react (a
// moving body, or a trigger with a body on either side).
struct PairFilter : btOverlapFilterCallback {
    // Bullet asks this when a pair forms, not on every step. A later change to a tag's layer
    // therefore takes effect only once the object has been removed and added again, as syncIn and
    // refilterAll do.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        ObjectTag* a = tagOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        ObjectTag* b = tagOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        // Without a tag there is no record to judge by, so the pair is kept.
        if (!a || !b) return true;
        if (a->body && a->body == b->body) return false;
        // A body without solids has only the empty shape. Its triggers are objects of their own
        // and form their own pairs.
        if (a->kind == ObjectTag::Body && a->body->solids.empty()) return false;
        if (b->kind == ObjectTag::Body && b->body->solids.empty()) return false;
        // One row of the matrix per layer: with a on layer 2 and b on layer 5, bit 5 of row 2
        // decides.
        if (!((layerCollisionBits(a->layer) >> b->layer) & 1u)) return false;
        // A kinematic body is enough here, unlike in the line below. Two triggers that both stand
        // free of any body are dropped.
        if (a->trigger || b->trigger) return a->body != nullptr || b->body != nullptr;
        return a->dynamic || b->dynamic;
    }
};

// Coarse test, made before any shape is tried. A body passes whatever its layer, because its
// solids may sit on different layers and acceptCollider judges each one later. A standalone object
// has a single collider, so layer and trigger state settle it at once.
bool acceptObject(const btCollisionObject* obj, const QueryFilter& f) {
    ObjectTag* t = tagOf(obj);
    if (!t) return false;
    if (t->kind == ObjectTag::Body) return t->body != f.ignoreBody && !t->body->solids.empty();
    const ColliderRec* c = t->collider;
    // A trigger riding the ignored body is an object of its own, so it has to be recognised by its
    // collider's body.
    if (f.ignoreBody && c->body == f.ignoreBody) return false;
    if (c->trigger && !f.hitTriggers) return false;
    return (f.layerMask >> c->layer) & 1u;
}

// The final test, made once the exact collider of a hit is known. Null arrives when a body's slot
// has been blanked or an object has no tag, and counts as rejected.
bool acceptCollider(const ColliderRec* c, const QueryFilter& f) {
    if (!c) return false;
    if (c->trigger && !f.hitTriggers) return false;
    if (f.ignoreBody && c->body == f.ignoreBody) return false;
    return (f.layerMask >> c->layer) & 1u;
}

// For a convex child of a body's compound, Bullet reports the child number in m_triangleIndex, so
// that field selects the solid. For a standalone mesh the same field is a real triangle number and
// is handed out; otherwise *triangle keeps the value the caller gave it, -1 in the callbacks here.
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
    // Works in the shape's own frame, where the box is axis-aligned and the sphere is centred on
    // the origin. A rigid transform keeps lengths, so the fraction found here holds in world space
    // too and only the normal is turned back. Both outputs are written only when the result is
    // true.
    btTransform inv = frame.inverse();
    btVector3 a = inv * from, b = inv * to, d = b - a;
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
        // Slab test: the ray is inside the box while it is between all three pairs of faces, so
        // the latest entry and the earliest exit bound the hit. With h.x = 1, a.x = -3 and d.x =
        // 4, t1 = 2 / 4 = 0.5 and t2 = 4 / 4 = 1: the ray enters halfway through the -x face, so
        // sign is -1.
        float tmin = 0.0f, tmax = 1.0f;
        int axis = -1;
        float sign = 0.0f;
        for (int i = 0; i < 3; ++i) {
            // Parallel to these faces, where dividing by d would give infinities or NaN. The ray
            // misses unless it starts between the faces, and then this axis sets no limit.
            if (std::fabs(d[i]) < 1e-12f) {
                if (a[i] < -h[i] || a[i] > h[i]) return false;
                continue;
            }
            float t1 = (-h[i] - a[i]) / d[i], t2 = (h[i] - a[i]) / d[i];
            float s = -1.0f;
            // Travelling towards the negative side, the ray meets the +h face first, so the entry
            // normal points along the positive axis.
            if (t1 > t2) {
                std::swap(t1, t2);
                s = 1.0f;
            }
            // Strict, so an entry at or before the start of the ray sets no axis. A ray that
            // starts inside the box leaves the loop with axis still at -1. When two faces tie, the
            // earlier axis keeps the normal.
            if (t1 > tmin) {
                tmin = t1;
                axis = i;
                sign = s;
            }
            // tmax starts at 1, so a box that begins beyond the end of the ray fails the next
            // test.
            tmax = std::min(tmax, t2);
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
    // Solves |a + d * t| = r as qa * t * t + qb * t + qc = 0. With r = 1, a = (-3, 0, 0) and d =
    // (4, 0, 0): qa = 16, qb = -24, qc = 8, disc = 576 - 512 = 64, and the smaller root is (24 -
    // 8) / 32 = 0.5, which is the entry point x = -1.
    float qa = d.dot(d), qb = 2.0f * a.dot(d), qc = a.dot(a) - r * r;
    if (qc <= 0.0f) return false;  // starts inside
    float disc = qb * qb - 4.0f * qa * qc;
    // qa is zero when both ends of the ray coincide, and it is a divisor below.
    if (disc < 0.0f || qa <= 0.0f) return false;
    float t = (-qb - std::sqrt(disc)) / (2.0f * qa);
    if (t < 0.0f || t > 1.0f) return false;
    fraction = t;
    // The sphere is centred on the origin of this frame, so the hit point is itself the direction
    // of the normal.
    normal = frame.getBasis() * (a + d * t).normalized();
    return true;
}

// rayShape takes whatever is not a box for a sphere, so callers have to ask this first.
bool analyticShape(const btCollisionShape* s) {
    int t = s->getShapeType();
    return t == BOX_SHAPE_PROXYTYPE || t == SPHERE_SHAPE_PROXYTYPE;
}

// Calls hit(childIndex, fraction, normal) for each primitive the ray meets;
// false when the object has other shapes and Bullet must test it.
template <class F>
bool rayObjectAnalytic(const btCollisionObject* obj, const btVector3& from, const btVector3& to, F&& hit) {
    const btCollisionShape* shape = obj->getCollisionShape();
    const btTransform& tr = obj->getWorldTransform();
    float f;
    btVector3 n;
    if (analyticShape(shape)) {
        // There is no child number, hence -1. A miss still returns true: the object has been fully
        // tested and Bullet need not try it.
        if (rayShape(shape, tr, from, to, f, n)) hit(-1, f, n);
        return true;
    }
    if (shape->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) return false;
    const auto* c = static_cast<const btCompoundShape*>(shape);
    // All children are checked before hit is called for any of them. A false result thus means
    // that nothing was reported, and Bullet can test the whole object without a primitive being
    // counted twice.
    for (int i = 0; i < c->getNumChildShapes(); ++i) {
        int type = c->getChildShape(i)->getShapeType();
        // Empty children are let through, since detachFromBody and buildCollider put the empty
        // shape in the place of a child that has gone.
        if (!analyticShape(c->getChildShape(i)) && type != EMPTY_SHAPE_PROXYTYPE) return false;
    }
    for (int i = 0; i < c->getNumChildShapes(); ++i) {
        if (!analyticShape(c->getChildShape(i))) continue;
        // A child's transform is relative to the compound, so the product is the child's frame in
        // the world.
        if (rayShape(c->getChildShape(i), tr * c->getChildTransform(i), from, to, f, n)) hit(i, f, n);
    }
    return true;
}

// The counterpart of resolveLocal for hits from rayObjectAnalytic, which carry a plain child
// number. On a standalone object the number is ignored.
ColliderRec* resolveLocalIndex(const btCollisionObject* obj, int child) {
    ObjectTag* t = tagOf(obj);
    if (!t) return nullptr;
    if (t->kind == ObjectTag::Standalone) return t->collider;
    return childCollider(t->body, child);
}

// Keeps the nearest accepted hit from two sources: the exact tests, run inside needsCollision, and
// Bullet's own results from addSingleResult. Bullet asks needsCollision about each object it is
// about to test, so an exact hit is recorded there and the answer false stops Bullet from testing
// the object again. That method is const, hence the mutable fields. The filter is held by
// reference and must outlive the callback.
struct ClosestRay : btCollisionWorld::RayResultCallback {
    const QueryFilter& filter;
    btVector3 from, to;
    mutable ColliderRec* rec = nullptr;
    mutable btVector3 normal{0, 0, 0};
    mutable int triangle = -1;
    // The limit shared by both sources. m_closestHitFraction follows Bullet's hits only, so later
    // results have to be compared with this field.
    mutable float closest = 1.0f;
    ClosestRay(const QueryFilter& f, const btVector3& a, const btVector3& b) : filter(f), from(a), to(b) {
        // Triangles met from behind are ignored, so a ray cast upwards from under a ground mesh
        // passes through it.
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!acceptObject(obj, filter)) return false;
        bool handled = rayObjectAnalytic(obj, from, to, [&](int child, float f, const btVector3& n) {
            ColliderRec* c = resolveLocalIndex(obj, child);
            // At equal fractions the later hit replaces the earlier one.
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
        // Returning the old limit lets Bullet go on searching as if this hit had not happened.
        if (!acceptCollider(c, filter) || r.m_hitFraction > closest) return m_closestHitFraction;
        closest = r.m_hitFraction;
        m_closestHitFraction = r.m_hitFraction;
        rec = c;
        triangle = tri;
        // A normal in the object's frame is a direction, so only the rotation is applied to it.
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

// Takes hits from the same two sources as ClosestRay, but keeps one per collider: the nearest.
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
    // A mesh or another concave shape may report several hits. If a collider is met at 0.6, then
    // 0.3, then 0.4, the entry ends at 0.3. The search is linear over the colliders hit so far.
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
        return !handled;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        int tri = -1;
        ColliderRec* c = resolveLocal(r.m_collisionObject, r.m_localShapeInfo, &tri);
        if (!acceptCollider(c, filter)) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        add(c, r.m_hitFraction, n, tri);
        // The limit is returned unshortened, so objects behind this one are still tested.
        return m_closestHitFraction;
    }
};

// Finds the first hit of a swept convex shape. Boxes and spheres go through Bullet here as well,
// because the exact tests are for rays only; m_closestHitFraction is therefore the one limit
// needed.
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
        m_closestHitFraction = r.m_hitFraction;
        rec = c;
        triangle = tri;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // In spite of its name, Bullet hands over this point in world space.
        point = r.m_hitPointLocal;
        return r.m_hitFraction;
    }
};

// Bullet reports contact points, and there may be several for one collider; each collider enters
// the list once. The list belongs to the caller.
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
        // Bullet may put the probe on either side of the pair.
        const btCollisionObjectWrapper* other = w0->getCollisionObject() == self ? w1 : w0;
        ColliderRec* c = resolveWrapper(other);
        // Bullet also reports points that are still slightly apart. Only a distance of zero or
        // less is an overlap.
        if (cp.getDistance() <= 0.0f && acceptCollider(c, filter) &&
            std::find(out.begin(), out.end(), c) == out.end())
            out.push_back(c);
        return 0;
    }
};

// The frame carries no scale: the scale is built into the shape, and here it only moves the
// centre. An unrotated object at (10, 0, 0) with scale 2 and centre (0, 1, 0) gives the origin
// (10, 2, 0).
btTransform colliderWorldFrame(const ColliderRec& c) {
    Transform* t = c.owner->transform();
    Vector3 p = t->position();
    Quaternion q = t->rotation();
    Vector3 s = t->lossyScale();
    Vector3 centre = p + q * Vector3::scale(s, c.owner->center());
    return btTransform(toBt(q), toBt(centre));
}

// Bit for bit, so a NaN the game wrote compares equal to itself and is
// reported once rather than every step.
bool samePose(Vector3 a, Vector3 b) { return std::memcmp(&a, &b, sizeof(Vector3)) == 0; }
// q and -q are the same rotation but compare as different here. The cost is one update too many,
// never a missed one.
bool samePose(Quaternion a, Quaternion b) { return std::memcmp(&a, &b, sizeof(Quaternion)) == 0; }

using ChainLink = ColliderRec::ChainLink;

// The transform's address is part of the comparison, so a change of parent shows even when the
// local poses happen to be equal.
inline bool sameLink(const ChainLink& l, const Transform* t, Vector3 p, Quaternion q, Vector3 s) {
    return l.transform == t && samePose(l.position, p) && samePose(l.rotation, q) && samePose(l.scale, s);
}

// Stores the local poses from the collider's object upwards, at most kChainLinks of them. If the
// hierarchy goes on, the next ancestor is stored with its world pose, which stands for everything
// above it. An empty deepAncestor says that the root was reached.
void recordChain(ColliderRec& c) {
    const Transform* t = c.owner->transform();
    int n = 0;
    for (; t && n < ColliderRec::kChainLinks; t = t->parent(), ++n)
        c.chain[n] = {t, t->localPosition(), t->localRotation(), t->localScale()};
    c.chainLength = n;
    if (t) c.deepAncestor = {t, t->position(), t->rotation(), t->lossyScale()};
    else c.deepAncestor = ChainLink();
}

// True while no transform from the collider's object up to the root has
// moved, turned, rescaled or changed parent since recordChain.
inline bool chainUnchanged(const ColliderRec& c) {
    // Nothing has been recorded, so the collider counts as moved.
    if (c.chainLength <= 0) return false;
    // The first link is the owner's own transform, which never changes.
    const Transform* t = c.chain[0].transform;
    // The walk follows the live parents. Stored links after the first are only compared by address
    // and never read through, so a parent destroyed since then does no harm.
    for (int i = 0; i < c.chainLength; ++i, t = t->parent()) {
        if (!t || !sameLink(c.chain[i], t, t->localPosition(), t->localRotation(), t->localScale())) return false;
    }
    // Ending at the root now is a match only if the recording ended at the root too.
    if (!t) return c.deepAncestor.transform == nullptr;
    return sameLink(c.deepAncestor, t, t->position(), t->rotation(), t->lossyScale());
}

// The same for a collider on a body: the local poses from the collider's
// object up to the body's, and the body's scale. The body's own pose is the
// body's business.
void recordBodyChain(ColliderRec& c, const Transform* bodyT) {
    // For a collider on the body's own object the chain has no links, and only the scale of the
    // body is watched. The body's pose is stored as a default value, since bodyChainUnchanged does
    // not look at it.
    const Transform* t = c.owner->transform();
    int n = 0;
    for (; t && t != bodyT && n < ColliderRec::kChainLinks; t = t->parent(), ++n)
        c.chain[n] = {t, t->localPosition(), t->localRotation(), t->localScale()};
    c.chainLength = n;
    // Deeper than the links below the body: the rest is not followed.
    if (t == bodyT) c.deepAncestor = {bodyT, Vector3(), Quaternion(), bodyT->lossyScale()};
    else c.deepAncestor = ChainLink();
}

bool bodyChainUnchanged(const ColliderRec& c, const Transform* bodyT) {
    // A length of zero is a proper record here, unlike in chainUnchanged: it is the collider on
    // the body's own object.
    if (c.chainLength < 0) return false;
    const Transform* t = c.owner->transform();
    for (int i = 0; i < c.chainLength; ++i, t = t->parent()) {
        if (!t || !sameLink(c.chain[i], t, t->localPosition(), t->localRotation(), t->localScale())) return false;
    }
    if (!c.deepAncestor.transform) return true;
    // The walk has to arrive at the body itself, which catches a last link that was moved under
    // another parent.
    return t == bodyT && samePose(c.deepAncestor.scale, bodyT->lossyScale());
}

// Calls fn on each component of the object while `stillValid()` holds. A
// callback may destroy anything at once (the object itself, a component after
// it, the other collider), so the components are held by handle and the
// report's subjects are checked before every call.
template <class F, class V>
void deliver(GameObject* go, const char* callback, F&& fn, V&& stillValid) {
    if (!go || !go->activeInHierarchy()) return;
    // A deque: growing it for a nested delivery leaves this level's list in place.
    thread_local std::deque<std::vector<Handle<Component>>> pool;
    // Each nesting level has its own list, so a delivery started from a callback does not clear
    // the list being walked here.
    thread_local size_t depth = 0;
    if (pool.size() <= depth) pool.resize(depth + 1);
    std::vector<Handle<Component>>& targets = pool[depth];
    targets.clear();
    // The list is fixed before the first call. A component that a callback adds does not hear this
    // event.
    go->forEachComponent([&](Component& c) { targets.emplace_back(&c); });
    ++depth;  // a callback may step the world and deliver again
    for (const Handle<Component>& h : targets) {
        Component* c = h.get();
        // A callback may also deactivate the object: the rest hear nothing.
        if (!c || !c->gameObject()->activeInHierarchy() || !stillValid()) continue;
        // One that throws is logged; the others still hear, and the pair
        // bookkeeping is not left half done.
        detail::guardedCallback(c, callback, [&] { fn(*c); });
    }
    // Has to balance the ++depth above, or each delivery would move the following ones to a deeper
    // list.
    --depth;
    pool[depth].clear();
}

}  // namespace

WorldImpl& WorldImpl::instance() {
    // Never destroyed: components may outlive any owner we could give it.
    static WorldImpl* world = new WorldImpl();
    return *world;
}

WorldImpl::WorldImpl() {
    // The order of construction matters: the dispatcher takes the configuration, and the world
    // keeps raw pointers to all four parts. The unique pointers have to keep those parts alive for
    // as long as the world is used.
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       config_.get());
    filter_ = std::make_unique<PairFilter>();
    // The pair cache keeps a raw pointer to the filter. It is set before any object is added,
    // because pairs are filtered as they form.
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    // Bullet then refreshes the bounds of active objects only. In return, code that moves an
    // object which may be asleep or static has to call updateSingleAabb itself.
    world_->setForceUpdateAllAabbs(false);
    world_->getSolverInfo().m_numIterations = 10;
    emptyShape_ = std::make_unique<btEmptyShape>();
    gravity_ = Physics::gravity();
    world_->setGravity(toBt(gravity_));
    // A global of Bullet, shared by every world in the process.
    gContactAddedCallback = &onContactAdded;
}

// --- registration -----------------------------------------------------------------

void WorldImpl::addCollider(ColliderRec* c) {
    // A second call does nothing. No shape is built yet: the record is numbered and queued, and
    // the next flush finds its body and builds it. Each registration gives a new id, so a collider
    // that was removed and added again counts as a different one in the contact pairs.
    if (c->world == this) return;
    c->world = this;
    c->ownerObject = c->owner->gameObject();
    c->id = nextId_++;
    // The record knows its place in colliders_, which lets removeCollider take it out without a
    // search.
    c->slot = colliders_.size();
    colliders_.push_back(c);
    byId_.emplace(c->id, c);
    c->needsAttach = true;
    c->needsShape = true;
    queue(c);
}

// A record is in pending_ at most once, with queued as its mark, so callers may queue it as often
// as they like. dirty_ is what makes the next flush do any work.
void WorldImpl::queue(ColliderRec* c) {
    dirty_ = true;
    if (c->queued) return;
    c->queued = true;
    pending_.push_back(c);
}

void WorldImpl::removeCollider(ColliderRec* c) {
    if (c->world != this) return;
    // Comes before the clean-up of pending_ below, because detachFromBody queues the record once
    // more.
    if (c->body) detachFromBody(c);
    removeStandalone(c);
    // In constant time: a scene change removes thousands.
    colliders_[c->slot] = colliders_.back();
    // The last record fills the gap and has to learn its new place. With slots 0 to 4 and c in
    // slot 1, the record from slot 4 moves to slot 1. If c is itself the last, it is assigned to
    // itself.
    colliders_[c->slot]->slot = c->slot;
    colliders_.pop_back();
    byId_.erase(c->id);
    if (c->queued) {
        // queued is true only while the record is in the list, so find cannot return end(), which
        // erase must not be given.
        pending_.erase(std::find(pending_.begin(), pending_.end(), c));
        c->queued = false;
    }
    c->world = nullptr;
    c->body = nullptr;
}

// Null once the collider has left the world. An id can be kept across callbacks, where a record
// pointer might lead to freed memory.
ColliderRec* WorldImpl::colliderById(uint32_t id) const {
    auto it = byId_.find(id);
    return it != byId_.end() ? it->second : nullptr;
}

void WorldImpl::addBody(BodyRec* b) {
    if (b->world == this) return;
    b->world = this;
    if (!b->body) {
        // Placeholder values: rebuildBody sets the real shape and applyBodySettings the mass
        // before the body enters the world. No motion state is given, since syncIn and syncOut
        // move the poses themselves.
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, emptyShape_.get());
        b->body = std::make_unique<btRigidBody>(info);
    }
    bodies_.push_back(b);
    b->needsShape = true;
    dirty_ = true;
    // Colliders and wheels already below this object may now belong to this body rather than to
    // one further up.
    reattachUnder(b->owner);
}

// The colliders go back to the queue and the next flush finds them a new home, either as objects
// of their own or under another body. The Bullet body stays with the record, so addBody can use it
// again. quiet leaves out the walk over the subtree at the end.
void WorldImpl::removeBody(BodyRec* b, bool quiet) {
    if (b->world != this) return;
    if (b->inWorld) world_->removeRigidBody(b->body.get());
    b->inWorld = false;
    for (ColliderRec* c : b->colliders) {
        c->body = nullptr;
        // A trigger riding the body stays in the world until the next flush
        // rebuilds it; its tag must not lead to a record about to be freed.
        c->tag.body = nullptr;
        c->tag.dynamic = false;
        c->childIndex = -1;
        c->needsAttach = true;
        c->needsShape = true;
        queue(c);
    }
    b->colliders.clear();
    b->solids.clear();
    b->triggers.clear();
    for (WheelRec* w : b->wheels) {
        w->body = nullptr;
        // stepWheels reaches wheels through their bodies, so this one rests until a flush attaches
        // it again.
        w->needsAttach = true;
    }
    b->wheels.clear();
    // The Bullet body outlives the compound, so it is given another shape before the compound is
    // freed.
    b->body->setCollisionShape(emptyShape_.get());
    b->compound.reset();
    bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), b), bodies_.end());
    b->world = nullptr;
    dirty_ = true;
    // Colliders below may belong to a body further up now.
    if (!quiet) reattachUnder(b->owner);
}

void WorldImpl::addWheel(WheelRec* w) {
    if (w->world == this) return;
    w->world = this;
    w->needsAttach = true;
    wheels_.push_back(w);
    dirty_ = true;
}

void WorldImpl::removeWheel(WheelRec* w) {
    if (w->world != this) return;
    if (w->body) {
        auto& list = w->body->wheels;
        list.erase(std::remove(list.begin(), list.end(), w), list.end());
        // No body weighs -1, so the comparison in updateSprungMasses fails and the mass is shared
        // out again among the wheels that remain.
        w->body->sprungForMass = -1.0f;
        // Runs after the list was shortened: applyBodySettings looks at it to decide whether the
        // body may sleep again.
        if (w->body->inWorld) applyBodySettings(*w->body);
    }
    wheels_.erase(std::remove(wheels_.begin(), wheels_.end(), w), wheels_.end());
    w->world = nullptr;
    w->body = nullptr;
}

void WorldImpl::colliderChanged(ColliderRec* c) {
    // Only a mark. Several edits in a row cost a single rebuild, at the next flush.
    c->needsShape = true;
    queue(c);
}

void WorldImpl::bodyChanged(BodyRec* b) {
    // Bodies need no queue, because flush looks at every body once dirty_ is set.
    b->needsShape = true;
    dirty_ = true;
}

void WorldImpl::reattachUnder(Component* root) {
    if (!root || !root->gameObject()) return;
    // Walks the body's own subtree, not every collider in the world: a car or
    // a zombie appearing in a city of thousands of colliders stays cheap.
    thread_local std::vector<Transform*> stack;
    stack.clear();
    stack.push_back(root->transform());
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        // Objects below another body are not skipped. Their colliders are marked as well, findBody
        // gives them the same body as before, and flush then leaves them alone.
        t->gameObject()->forEachComponent([&](Component& comp) {
            if (auto* col = dynamic_cast<Collider*>(&comp)) {
                if (col->record()->world == this) {
                    col->record()->needsAttach = true;
                    queue(col->record());
                }
            } else if (auto* wc = dynamic_cast<WheelCollider*>(&comp)) {
                if (wc->record()->world == this) {
                    wc->record()->needsAttach = true;
                    dirty_ = true;
                }
            }
        });
        for (Transform* child : t->children()) stack.push_back(child);
    }
}

// --- bringing Bullet up to date ---------------------------------------------------

namespace {
// The search starts at the component's own object. The test is for registration and not for
// inWorld, so a body kept out by a non-finite pose still owns its colliders, while one that was
// removed is passed over in favour of a body further up.
BodyRec* findBody(Component* c) {
    // The nearest body above that is in the world.
    for (Transform* t = c->transform(); t; t = t->parent()) {
        if (Rigidbody* rb = t->gameObject()->getComponent<Rigidbody>()) {
            if (rb->record() && rb->record()->world) return rb->record();
        }
    }
    return nullptr;
}
}  // namespace

void WorldImpl::detachFromBody(ColliderRec* c) {
    BodyRec* b = c->body;
    if (!b) return;
    b->colliders.erase(std::remove(b->colliders.begin(), b->colliders.end(), c), b->colliders.end());
    b->triggers.erase(std::remove(b->triggers.begin(), b->triggers.end(), c), b->triggers.end());
    // Keep the compound's indices stable until the body is rebuilt, but never
    // let it point at a shape that is about to go.
    if (c->childIndex >= 0 && b->compound && c->childIndex < b->compound->getNumChildShapes() &&
        b->compound->getChildShape(c->childIndex) == c->shape.get()) {
        // Writes into the child list directly, because removing the child would renumber the
        // others.
        b->compound->getChildList()[c->childIndex].m_childShape = emptyShape_.get();
        b->compound->recalculateLocalAabb();
    }
    auto it = std::find(b->solids.begin(), b->solids.end(), c);
    // Blanked rather than erased, so that the positions still match the compound's children. Code
    // that reads solids before the rebuild has to allow for null.
    if (it != b->solids.end()) *it = nullptr;
    c->childIndex = -1;
    c->body = nullptr;
    // Both need work: the body has to be put together without this part, and the part has to be
    // built for its new place.
    b->needsShape = true;
    c->needsShape = true;
    if (c->world == this) queue(c);
}

void WorldImpl::addStandalone(ColliderRec* c) {
    // Leaves needsShape set, so flush keeps the record in its queue and tries again each time,
    // while nonFiniteLogged limits the message to one. Colliders on a body are checked in
    // rebuildBody instead.
    if (!c->body && !finite(colliderWorldFrame(*c))) {
        if (!c->nonFiniteLogged) Log::error("Collider: its object's pose is not finite; it stays out of the world");
        c->nonFiniteLogged = true;
        c->needsShape = true;
        queue(c);
        return;
    }
    if (!c->object) c->object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *c->object;
    // Bullet stores the raw pointer, which is why buildCollider takes the object out of the world
    // before it replaces the shape.
    o.setCollisionShape(c->shape.get());
    // The tag is complete before the object enters the world below, since PairFilter reads it as
    // soon as pairs form.
    c->tag.kind = ObjectTag::Standalone;
    c->tag.collider = c;
    c->tag.body = c->body;
    c->tag.layer = c->layer;
    c->tag.trigger = c->trigger;
    c->tag.dynamic = c->body && !c->body->owner->isKinematic();
    o.setUserPointer(&c->tag);
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    // Bullet still finds the contacts of such an object but does not push anything apart.
    if (c->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    // With a body this is a trigger that rides along, so it is marked as moving; without one it is
    // scenery.
    flags |= c->body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    o.setCollisionFlags(flags);
    // Static scenery sleeps so the world does not refresh its bounds every
    // step; a trigger riding a body stays awake with it.
    o.forceActivationState(c->body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    // Uses the pose of the Bullet body, so that the trigger lines up with the body's solids.
    if (c->body && c->body->inWorld) {
        o.setWorldTransform(c->body->body->getWorldTransform() * c->localInBody);
    } else {
        o.setWorldTransform(colliderWorldFrame(*c));
    }
    recordChain(*c);
    // An object must not be added to the world twice. One that is already there only needs its
    // bounds refreshed.
    if (!c->inWorld) {
        world_->addCollisionObject(&o);
        c->inWorld = true;
    } else {
        world_->updateSingleAabb(&o);
    }
}

void WorldImpl::removeStandalone(ColliderRec* c) {
    if (c->object && c->inWorld) {
        // Comes first, while the object still has the shape and pose that say which bodies are in
        // reach. The object itself is kept for later use.
        wakeAround(*c->object);
        world_->removeCollisionObject(c->object.get());
    }
    c->inWorld = false;
}

namespace {
// Wakes sleeping dynamic bodies. Kinematic ones, and those already awake, are passed over.
struct WakeBodies : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
        ObjectTag* t = tagOf(obj);
        if (t && t->kind == ObjectTag::Body && t->dynamic && obj->getActivationState() == ISLAND_SLEEPING)
            obj->activate(true);
        return true;
    }
};
}  // namespace

void WorldImpl::wakeAround(const btCollisionObject& o) {
    // Bullet leaves a sleeping island alone when what holds it up leaves or
    // moves, so bodies in reach wake themselves up and fall.
    btVector3 mn, mx;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), mn, mx);
    // Bounds that are not finite cannot be searched with.
    if (!finite(mn) || !finite(mx)) return;
    // A resting body may hover a little above its support. Without this margin the box could miss
    // it.
    const btVector3 margin(kContactOffset, kContactOffset, kContactOffset);
    WakeBodies wake;
    broadphase_->aabbTest(mn - margin, mx + margin, wake);
}

void WorldImpl::buildCollider(ColliderRec* c) {
    // Detach the old shape from wherever Bullet holds it before it goes.
    BodyRec* b = c->body;
    if (b && c->childIndex >= 0 && b->compound && c->childIndex < b->compound->getNumChildShapes() &&
        b->compound->getChildShape(c->childIndex) == c->shape.get()) {
        b->compound->getChildList()[c->childIndex].m_childShape = emptyShape_.get();
        b->compound->recalculateLocalAabb();
        b->needsShape = true;
    }
    removeStandalone(c);

    // By now neither a compound nor the world holds the old shape, so buildShape is free to
    // replace it.
    Collider* owner = c->owner;
    Vector3 scale = owner->transform()->lossyScale();
    c->trigger = owner->isTrigger();
    c->material = owner->sharedMaterial();
    c->layer = owner->gameObject()->layer();
    // syncIn compares against this value: a new scale needs a new shape, while a new pose only
    // moves the object.
    c->lastScale = scale;
    owner->buildShape(*c, scale);
    // The empty shape spares the code that follows a null check.
    if (!c->shape) c->shape = std::make_unique<btEmptyShape>();
    // This is the pointer resolveWrapper looks for.
    c->shape->setUserPointer(c);
    // Cleared before addStandalone is called, which may set it again for a pose that is not
    // finite.
    c->needsShape = false;
    // groundCache keeps triangles of meshes and drops them when this number has changed.
    ++c->version;

    if (b) b->needsShape = true;
    // A trigger is an object of its own even on a body. A solid on a body waits for rebuildBody,
    // which puts it into the compound.
    if (!b || c->trigger) addStandalone(c);
}

void WorldImpl::flush() {
    // The passes run in a fixed order: colliders find their bodies, wheels find theirs, shapes are
    // built, bodies are rebuilt. A shape has to know its body to be placed, and a body needs
    // finished shapes. dirty_ is cleared first, so that work left over can set it again.
    if (!dirty_) return;
    dirty_ = false;
    // Only the colliders that were added or changed: the city's thousands
    // of resting ones are not walked. By index, since the passes queue more.
    for (size_t i = 0; i < pending_.size(); ++i) {
        ColliderRec* c = pending_[i];
        if (!c->needsAttach) continue;
        c->needsAttach = false;
        BodyRec* nb = findBody(c->owner);
        // Still the same body, so this alone is no reason to rebuild the shape.
        if (nb == c->body) continue;
        if (c->body) detachFromBody(c);
        c->body = nb;
        if (nb) {
            nb->colliders.push_back(c);
            nb->needsShape = true;
        }
        // A collider that changes between standing alone and riding a body is held by Bullet in
        // another way, so it goes through buildCollider.
        c->needsShape = true;
    }
    for (WheelRec* w : wheels_) {
        if (!w->needsAttach) continue;
        w->needsAttach = false;
        BodyRec* nb = findBody(w->owner);
        if (nb == w->body) continue;
        if (w->body) {
            auto& list = w->body->wheels;
            list.erase(std::remove(list.begin(), list.end(), w), list.end());
            w->body->sprungForMass = -1.0f;
            w->body->needsShape = true;
        }
        w->body = nb;
        if (nb) {
            nb->wheels.push_back(w);
            nb->sprungForMass = -1.0f;
            nb->needsShape = true;
        }
    }
    for (size_t i = 0; i < pending_.size(); ++i)
        if (pending_[i]->needsShape) buildCollider(pending_[i]);
    // Kept: those that must be tried again (a pose that is not finite yet).
    size_t kept = 0;
    // Closes the list up in place. If only the second of three records must be tried again, it
    // moves to the front and the list shrinks to one. A kept record is still marked as queued.
    for (ColliderRec* c : pending_) {
        if (c->needsShape || c->needsAttach) pending_[kept++] = c;
        else c->queued = false;
    }
    pending_.resize(kept);
    // Makes the next flush try them again instead of returning at once.
    if (kept > 0) dirty_ = true;
    // Last, because the passes above mark the bodies whose parts they changed.
    for (BodyRec* b : bodies_)
        if (b->needsShape) rebuildBody(b);
}

// Bullet puts the origin of a body at its centre of mass and not at the object's pivot. An
// unrotated object at (0, 2, 0) with its centre of mass at (0, -0.5, 0) gives the origin (0, 1.5,
// 0). syncOut and restoreBodies undo this shift. The scale of the object is not applied to the
// offset.
btTransform WorldImpl::bodyFrame(const BodyRec& b, Vector3 pos, Quaternion rot) const {
    Vector3 com = b.owner->centerOfMass();
    return btTransform(toBt(rot), toBt(pos + rot * com));
}

void WorldImpl::rebuildBody(BodyRec* b) {
    b->needsShape = false;
    btRigidBody& rb = *b->body;
    // Taken out before its shape and mass change, and added again at the end, so that its pairs
    // form anew with the new tag and bounds.
    if (b->inWorld) world_->removeRigidBody(&rb);
    b->inWorld = false;

    Rigidbody& owner = *b->owner;
    Transform* t = owner.transform();
    Vector3 pos = t->position();
    Quaternion rot = t->rotation();
    Quaternion invRot = Quaternion::inverse(rot);
    if (!finite(pos) || !finite(rot)) {
        if (!b->nonFiniteLogged)
            Log::error("Rigidbody: the object's position or rotation is not finite; the body stays out of the world");
        b->nonFiniteLogged = true;
        // Marked again, so that each flush retries until the pose is finite.
        b->needsShape = true;
        dirty_ = true;
        return;
    }

    b->solids.clear();
    b->triggers.clear();
    for (ColliderRec* c : b->colliders) {
        if (!finite(colliderWorldFrame(*c))) {
            if (!c->nonFiniteLogged) Log::error("Collider: its object's pose is not finite; it is left out of the body");
            c->nonFiniteLogged = true;
            // Not part of the compound. The collider stays in the body's list, so a later rebuild
            // can take it in.
            c->childIndex = -1;
            continue;
        }
        (c->trigger ? b->triggers : b->solids).push_back(c);
    }

    // Automatic centre of mass: the solids' centres weighted by volume.
    float totalVolume = 0.0f;
    Vector3 weighted;
    std::vector<btTransform> frames;
    frames.reserve(b->solids.size());
    for (ColliderRec* c : b->solids) {
        btTransform f = colliderWorldFrame(*c);
        frames.push_back(f);
        c->centerInBodyObject = invRot * (fromBt(f.getOrigin()) - pos);
        // The small floor lets a solid without volume count a little and keeps the total above
        // zero.
        float v = std::max(c->volume, 1e-9f);
        totalVolume += v;
        // Volumes 1 and 3 at x = 0 and x = 4 add up to 12, and 12 / 4 puts the centre of mass at x
        // = 3.
        weighted += c->centerInBodyObject * v;
    }
    // A centre set by hand is kept. Without solids the centre is the object's own origin.
    if (!b->centerOfMassSet) b->centerOfMass = totalVolume > 0.0f ? weighted / totalVolume : Vector3();

    btTransform frame = bodyFrame(*b, pos, rot);
    btTransform inv = frame.inverse();
    // The argument turns on Bullet's tree over the children, used only for bodies with more than
    // eight parts.
    auto compound = std::make_unique<btCompoundShape>(b->solids.size() > 8);
    // Inertia per kilogram about the centre of mass, in the body frame.
    btVector3 inertia(0, 0, 0);
    for (size_t i = 0; i < b->solids.size(); ++i) {
        ColliderRec* c = b->solids[i];
        // From here on the parts are placed relative to the centre of mass, which is the
        // compound's origin.
        btTransform local = inv * frames[i];
        compound->addChildShape(local, c->shape.get());
        c->childIndex = static_cast<int>(i);
        c->localInBody = local;
        // The part of one kilogram that falls to this solid, by volume. The shares of all solids
        // add up to 1.
        float share = totalVolume > 0.0f ? std::max(c->volume, 1e-9f) / totalVolume : 0.0f;
        btVector3 own(0, 0, 0);
        // A mesh is approximated by a solid box around its bounds. Bounds of 2 by 1 by 1 with a
        // share of 1 give (1 + 1) / 12 = 0.167 about x and (4 + 1) / 12 = 0.417 about y and z.
        if (c->kind == ShapeKind::TriangleMesh) {
            btVector3 mn, mx;
            c->shape->getAabb(btTransform::getIdentity(), mn, mx);
            btVector3 e = mx - mn;
            own = btVector3(e.y() * e.y() + e.z() * e.z(), e.x() * e.x() + e.z() * e.z(),
                            e.x() * e.x() + e.y() * e.y()) * (share / 12.0f);
        } else {
            c->shape->calculateLocalInertia(share, own);
        }
        const btMatrix3x3& r = local.getBasis();
        btVector3 d = local.getOrigin();
        // Turns the solid's own inertia into the body's axes. Only the diagonal is kept, since
        // Bullet takes three values.
        for (int j = 0; j < 3; ++j) {
            float rotated = 0.0f;
            for (int k = 0; k < 3; ++k) rotated += r[j][k] * r[j][k] * own[k];
            // The parallel axis rule: a share of 0.5 at d = (3, 0, 0) adds nothing about x and 0.5
            // * 9 = 4.5 about y and about z.
            inertia[j] += rotated + share * (d.length2() - d[j] * d[j]);
        }
    }
    // What a solid cube with sides of one metre has per kilogram: (1 + 1) / 12 on each axis.
    if (b->solids.empty()) inertia = btVector3(1, 1, 1) / 6.0f;
    // Bullet reads an inertia of zero as a body that cannot turn about that axis, so a thin shape
    // is kept just above it.
    for (int j = 0; j < 3; ++j) inertia[j] = std::max(inertia[j], btScalar(1e-6f));
    b->inertia = fromBt(inertia);
    // Triggers add neither mass nor inertia. They only need their place relative to the body.
    for (size_t i = 0; i < b->triggers.size(); ++i) {
        ColliderRec* c = b->triggers[i];
        c->localInBody = inv * colliderWorldFrame(*c);
        c->childIndex = -1;
    }

    // Recorded with the poses the compound was just built from, so that syncIn sees any later
    // change.
    for (ColliderRec* c : b->colliders) recordBodyChain(*c, t);
    // Bullet gets the new compound before the assignment below frees the old one.
    rb.setCollisionShape(b->solids.empty() ? static_cast<btCollisionShape*>(emptyShape_.get()) : compound.get());
    b->compound = std::move(compound);
    rb.setWorldTransform(frame);
    // Bullet derives a kinematic body's velocity from the step between this pose and the current
    // one. An old pose left here would read as a sudden jump.
    rb.setInterpolationWorldTransform(frame);
    b->lastPosition = pos;
    b->lastRotation = rot;
    // Set before addRigidBody, because PairFilter reads the tag while the pairs form.
    b->tag.kind = ObjectTag::Body;
    b->tag.body = b;
    b->tag.collider = nullptr;
    b->tag.layer = owner.gameObject()->layer();
    b->tag.trigger = false;
    b->tag.dynamic = !owner.isKinematic();
    rb.setUserPointer(&b->tag);
    // Also before addRigidBody, which looks at the flags that mass and kinematic state set. It
    // needs the new compound in place too, for the bounding sphere.
    applyBodySettings(*b);
    world_->addRigidBody(&rb);
    // addRigidBody sets world gravity on bodies that take it.
    if (!owner.useGravity()) rb.setGravity(btVector3(0, 0, 0));
    b->inWorld = true;
    b->sprungForMass = -1.0f;
    // Triggers already in the world only follow to the new frame. The rest enter it now that the
    // body has a pose.
    for (ColliderRec* c : b->triggers) {
        c->tag.body = b;
        c->tag.dynamic = b->tag.dynamic;
        if (c->inWorld) {
            c->object->setWorldTransform(rb.getWorldTransform() * c->localInBody);
            world_->updateSingleAabb(c->object.get());
        } else {
            addStandalone(c);
            // addStandalone records the chain up to the root. For a collider on a body, syncIn
            // compares the chain up to the body, so that one is written over it.
            recordBodyChain(*c, t);
        }
    }
}

void WorldImpl::applyBodySettings(BodyRec& b) {
    // Copies the component's settings to Bullet without touching the shape. b.inertia is per
    // kilogram, so a new mass needs only a multiplication and no rebuild.
    Rigidbody& r = *b.owner;
    btRigidBody& rb = *b.body;
    int flags = rb.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    float dt = Time::fixedDeltaTime();
    if (r.isKinematic()) {
        rb.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        // A mass of zero is how Bullet marks a body that no force can move.
        rb.setMassProps(0.0f, btVector3(0, 0, 0));
        rb.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        rb.setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        rb.setMassProps(r.mass(), toBt(b.inertia * r.mass()));
        // applyForce does not wake a sleeping body, so a body on wheels is kept awake for the
        // forces stepWheels applies.
        if (!b.wheels.empty()) {
            rb.forceActivationState(DISABLE_DEACTIVATION);
        } else if (rb.getActivationState() == DISABLE_DEACTIVATION) {
            // Undoes the always-awake state from an earlier time as kinematic or wheeled.
            // setActivationState would refuse to leave that state; other states are left alone.
            rb.forceActivationState(ACTIVE_TAG);
        }
    }
    // Bullet keeps a copy of the inertia in world axes, which the new mass has made stale.
    rb.updateInertiaTensor();
    // Drag is applied by us before each step (see physicsStep): Bullet's
    // damping factor cannot express a large drag in single precision.
    rb.setDamping(0.0f, 0.0f);
    (void)dt;
    if (r.useGravity()) {
        rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(toBt(gravity_));
    } else {
        // The flag keeps Bullet from handing its gravity to this body again, and the next line
        // clears what it already had.
        rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(btVector3(0, 0, 0));
    }
    int c = r.constraints();
    // A factor of 0 stops motion along a frozen axis. With only FreezePositionY set the linear
    // factor is (1, 0, 1).
    rb.setLinearFactor(btVector3((c & FreezePositionX) ? 0.0f : 1.0f, (c & FreezePositionY) ? 0.0f : 1.0f,
                                 (c & FreezePositionZ) ? 0.0f : 1.0f));
    rb.setAngularFactor(btVector3((c & FreezeRotationX) ? 0.0f : 1.0f, (c & FreezeRotationY) ? 0.0f : 1.0f,
                                  (c & FreezeRotationZ) ? 0.0f : 1.0f));
    // The sleep threshold is a kinetic energy per kilogram; Bullet wants speeds.
    float v = std::sqrt(2.0f * std::max(r.sleepThreshold(), 0.0f));
    // From e = v * v / 2: a threshold of 0.005 gives v = sqrt(0.01) = 0.1. The same number serves
    // as the linear limit and as the angular one.
    rb.setSleepingThresholds(v, v);
    bool ccd = r.collisionDetectionMode() != CollisionDetectionMode::Discrete;
    if (ccd && b.compound) {
        btVector3 center;
        btScalar radius = 0.0f;
        b.compound->getBoundingSphere(center, radius);
        // Bullet sweeps the body only in a step that moves it further than this. With a bounding
        // radius of 1 the sweep starts above half a metre per step and uses a sphere of radius
        // 0.4, which stays inside the bounds.
        rb.setCcdMotionThreshold(radius * 0.5f);
        rb.setCcdSweptSphereRadius(radius * 0.4f);
    } else {
        // Zero turns the sweep off.
        rb.setCcdMotionThreshold(0.0f);
    }
    // Kept in line with the component, because PairFilter reads the tag and not the Rigidbody.
    b.tag.dynamic = !r.isKinematic();
}

// Moves the body to its object's pose and leaves its velocity alone. It is woken so that it does
// not stay asleep in mid-air, and its bounds are refreshed at once, so that queries find it at the
// new place. Storing the pose keeps syncIn from taking it for another move.
void WorldImpl::teleportBody(BodyRec& b) {
    if (!b.inWorld) return;
    Transform* t = b.owner->transform();
    Vector3 p = t->position();
    Quaternion q = t->rotation();
    btTransform f = bodyFrame(b, p, q);
    b.body->setWorldTransform(f);
    b.body->setInterpolationWorldTransform(f);
    b.body->activate(true);
    world_->updateSingleAabb(b.body.get());
    b.lastPosition = p;
    b.lastRotation = q;
    placeBodyTriggers(b);
}

// Triggers are separate Bullet objects and do not follow their body by themselves, so this has to
// run after each change of the body's pose.
void WorldImpl::placeBodyTriggers(BodyRec& b) {
    const btTransform& f = b.body->getWorldTransform();
    for (ColliderRec* c : b.triggers) {
        if (!c->inWorld) continue;
        c->object->setWorldTransform(f * c->localInBody);
        world_->updateSingleAabb(c->object.get());
    }
}

// Removing an object drops its pairs, and adding it sends them through PairFilter again. Shapes,
// poses and velocities stay as they are.
void WorldImpl::refilterAll() {
    // Pairs are filtered when they form, so a new matrix needs fresh pairs.
    for (BodyRec* b : bodies_) {
        if (!b->inWorld) continue;
        world_->removeRigidBody(b->body.get());
        world_->addRigidBody(b->body.get());
        if (!b->owner->useGravity()) b->body->setGravity(btVector3(0, 0, 0));
    }
    for (ColliderRec* c : colliders_) {
        if (!c->inWorld) continue;
        world_->removeCollisionObject(c->object.get());
        world_->addCollisionObject(c->object.get());
    }
}

// --- the fixed step ---------------------------------------------------------------

void WorldImpl::syncIn() {
    // Takes over what the game did to transforms and layers since the last step. Parts that
    // changed are only queued here, so physicsStep has to flush again afterwards. Bodies and free
    // colliders are moved in place.
    for (BodyRec* b : bodies_) {
        if (!b->inWorld) continue;
        Transform* t = b->owner->transform();
        // A part moved, turned, rescaled or put on another layer, or the body
        // rescaled: the body is rebuilt around its parts' new frames.
        for (ColliderRec* c : b->colliders) {
            if (bodyChainUnchanged(*c, t) && c->ownerObject->layer() == c->layer) continue;
            c->needsAttach = true;  // it may have been moved to another body, or off this one
            colliderChanged(c);
        }
        int layer = b->owner->gameObject()->layer();
        if (layer != b->tag.layer) {
            b->tag.layer = layer;
            // Pairs are filtered when they form, so the new layer takes effect only after adding
            // the body again.
            world_->removeRigidBody(b->body.get());
            world_->addRigidBody(b->body.get());
            if (!b->owner->useGravity()) b->body->setGravity(btVector3(0, 0, 0));
        }
        if (b->hasKinematicTarget && b->owner->isKinematic()) {
            // Bullet derives the kinematic velocity from the previous pose.
            b->body->setWorldTransform(bodyFrame(*b, b->kinematicPosition, b->kinematicRotation));
            // The transform is not compared for such a body: syncOut writes the target pose to it
            // after the step.
            continue;
        }
        Vector3 p = t->position();
        Quaternion q = t->rotation();
        // The stored pose is the last one exchanged with the transform, so a difference means that
        // something else has moved the object.
        if (samePose(p, b->lastPosition) && samePose(q, b->lastRotation)) continue;
        if (!finite(p) || !finite(q)) {
            Log::error("Rigidbody: the object's position or rotation is not finite; the body stays where it was");
            // Puts the object back at the last good pose, so the next step does not meet the bad
            // one again.
            t->setPositionAndRotation(b->lastPosition, b->lastRotation);
            continue;
        }
        teleportBody(*b);
    }
    for (ColliderRec* c : colliders_) {
        // Colliders on bodies were handled above, and those outside the world wait in the queue.
        if (c->body || !c->inWorld) continue;
        int layer = c->ownerObject->layer();
        if (layer != c->layer) {
            c->layer = layer;
            c->tag.layer = layer;
            world_->removeCollisionObject(c->object.get());
            world_->addCollisionObject(c->object.get());
        }
        if (chainUnchanged(*c)) continue;
        // Put under a body (a parcel strapped to a car, say): it joins it at
        // the flush that follows.
        c->needsAttach = true;
        // If flush finds no body above, nothing is rebuilt and the move made below stands.
        queue(c);
        // Recorded first: a pose that stays non-finite is reported once.
        recordChain(*c);
        Transform* t = c->owner->transform();
        Vector3 p = t->position();
        Quaternion q = t->rotation();
        Vector3 s = t->lossyScale();
        if (!finite(p) || !finite(q) || !finite(s)) {
            Log::error("Collider: its object's pose is not finite; the collider stays where it was");
            continue;
        }
        // The scale is built into the shape, so it cannot be applied by moving the object.
        if (!samePose(s, c->lastScale)) {
            colliderChanged(c);
            continue;
        }
        wakeAround(*c->object);  // what rested on it where it was
        c->object->setWorldTransform(colliderWorldFrame(*c));
        world_->updateSingleAabb(c->object.get());
        wakeAround(*c->object);  // what it now touches
        // The triangles in groundCache are stored in world space, so moving the mesh makes them
        // stale.
        ++c->version;
    }
}

void WorldImpl::updateSprungMasses(BodyRec& b, const std::vector<Vector3>& local) {
    Rigidbody& r = *b.owner;
    size_t n = b.wheels.size();
    Vector3 com = r.centerOfMass();
    // The result of the last solve stands while mass, centre, number of wheels and wheel positions
    // are all unchanged. Other code sets sprungForMass to -1 to force a new one.
    if (b.sprungForMass == r.mass() && samePose(b.sprungForCenter, com) && b.sprungForWheels.size() == n &&
        std::equal(local.begin(), local.begin() + static_cast<long>(n), b.sprungForWheels.begin(),
                   [](Vector3 a, Vector3 c) { return samePose(a, c); }))
        return;
    b.sprungForMass = r.mass();
    b.sprungForCenter = com;
    b.sprungForWheels.assign(local.begin(), local.begin() + static_cast<long>(n));
    thread_local std::vector<float> xs, zs, out;
    xs.resize(n);
    zs.resize(n);
    out.resize(n);
    for (size_t i = 0; i < n; ++i) {
        xs[i] = local[i].x;
        zs[i] = local[i].z;
    }
    // Turns the wheels' x and z positions, the mass and the centre of mass into one mass per
    // wheel. Height plays no part.
    wheel_model::solveSprungMasses(xs.data(), zs.data(), n, r.mass(), com.x, com.z, out.data());
    for (size_t i = 0; i < n; ++i) b.wheels[i]->sprungMass = out[i];
}

namespace {

// Gathers every object whose bounds touch the box, without any filtering; castWheelRays sorts them
// out.
struct CollectObjects : btBroadphaseAabbCallback {
    std::vector<const btCollisionObject*>& out;
    explicit CollectObjects(std::vector<const btCollisionObject*>& o) : out(o) {}
    bool process(const btBroadphaseProxy* proxy) override {
        out.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

// Stores triangles in world space as one corner and two edges, the form rayTriangle works with,
// plus bounds for a quick rejection. Both references must outlive the callback.
struct CollectTriangles : btTriangleCallback {
    std::vector<BodyRec::GroundTriangle>& out;
    const btTransform& frame;
    CollectTriangles(std::vector<BodyRec::GroundTriangle>& o, const btTransform& f) : out(o), frame(f) {}
    void processTriangle(btVector3* tri, int, int index) override {
        BodyRec::GroundTriangle t;
        btVector3 a = frame * tri[0], b = frame * tri[1], c = frame * tri[2];
        t.v0 = a;
        t.e1 = b - a;
        t.e2 = c - a;
        // Not of unit length. rayTriangle needs only its sign against the ray, and castWheelRays
        // normalises it for the hit that is kept.
        t.normal = t.e1.cross(t.e2);
        t.min = a;
        t.min.setMin(b);
        t.min.setMin(c);
        t.max = a;
        t.max.setMax(b);
        t.max.setMax(c);
        t.index = index;
        out.push_back(t);
    }
};

// Front faces only, as the queries see meshes.
bool rayTriangle(const BodyRec::GroundTriangle& t, const btVector3& from, const btVector3& d, float& fraction) {
    // Triangles seen from behind or edge-on stop here, and so do those without area, whose normal
    // is zero.
    if (d.dot(t.normal) >= 0.0f) return false;
    // Solves from + d * f = v0 + u * e1 + v * e2. With v0 at the origin, e1 = (0, 0, 1), e2 = (1,
    // 0, 0), from = (0.25, 1, 0.25) and d = (0, -2, 0): det = 2, u = 0.25, v = 0.25 and f = 0.5,
    // so the ray hits halfway down. d is not normalised, which makes f a fraction of the ray.
    btVector3 p = d.cross(t.e2);
    float det = t.e1.dot(p);
    // The ray runs almost within the plane, and dividing by det would blow up the results.
    if (std::fabs(det) < 1e-12f) return false;
    float inv = 1.0f / det;
    btVector3 s = from - t.v0;
    float u = s.dot(p) * inv;
    if (u < 0.0f || u > 1.0f) return false;
    btVector3 q = s.cross(t.e1);
    float v = d.dot(q) * inv;
    // u and v are weights along the two edges. Their sum must not exceed 1, or the point lies
    // beyond the third edge.
    if (v < 0.0f || u + v > 1.0f) return false;
    float f = t.e2.dot(q) * inv;
    if (f < 0.0f || f > 1.0f) return false;
    fraction = f;
    return true;
}

}  // namespace

// Keeps a mesh's triangles near a body from step to step, so that the wheels need not search the
// whole mesh each time. An entry is reused while the mesh's version is the same and the box asked
// for lies within the stored region. The reference is good only until the next call for the same
// body, which may erase or move entries.
BodyRec::GroundCache& WorldImpl::groundCache(BodyRec& b, ColliderRec* mesh, const btVector3& mn, const btVector3& mx) {
    BodyRec::GroundCache* cache = nullptr;
    for (auto& c : b.groundCaches) {
        // The id is compared too, because a new record may be allocated at the address of a freed
        // one.
        if (c.collider == mesh && c.colliderId == mesh->id) cache = &c;
    }
    if (cache && cache->version == mesh->version && cache->regionMin.x() <= mn.x() && cache->regionMin.y() <= mn.y() &&
        cache->regionMin.z() <= mn.z() && cache->regionMax.x() >= mx.x() && cache->regionMax.y() >= mx.y() &&
        cache->regionMax.z() >= mx.z())
        return *cache;
    if (!cache) {
        // A handful per body at most: meshes the car has left are dropped first.
        if (b.groundCaches.size() >= 4) b.groundCaches.erase(b.groundCaches.begin());
        b.groundCaches.emplace_back();
        cache = &b.groundCaches.back();
    }
    // A margin of two metres: refreshed about every tenth of a second at city
    // speeds, and few triangles to test in between.
    const btVector3 margin(4.0f, 4.0f, 4.0f);
    cache->collider = mesh;
    cache->colliderId = mesh->id;
    cache->version = mesh->version;
    cache->regionMin = mn - margin;
    cache->regionMax = mx + margin;
    cache->triangles.clear();
    const btCollisionObject& obj = *mesh->object;
    const btTransform& frame = obj.getWorldTransform();
    btTransform inv = frame.inverse();
    // Starts inside out, so the first corner sets both bounds.
    btVector3 lmin(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), lmax = -lmin;
    // A box turned into the mesh's frame is no longer aligned with the axes, so all eight corners
    // are converted and bounded again. The bits of i pick the larger x, y and z: i = 5 is the
    // corner with the largest x, the smallest y and the largest z.
    for (int i = 0; i < 8; ++i) {
        btVector3 corner((i & 1) ? cache->regionMax.x() : cache->regionMin.x(),
                         (i & 2) ? cache->regionMax.y() : cache->regionMin.y(),
                         (i & 4) ? cache->regionMax.z() : cache->regionMin.z());
        btVector3 l = inv * corner;
        lmin.setMin(l);
        lmax.setMax(l);
    }
    CollectTriangles cb(cache->triangles, frame);
    // The cast holds because castWheelRays comes here only for objects whose shape is a triangle
    // mesh.
    static_cast<const btConcaveShape*>(obj.getCollisionShape())->processAllTriangles(&cb, lmin, lmax);
    return *cache;
}

// Makes one broadphase search for all the rays of a body, then tries every candidate against every
// ray. Each ray keeps its nearest hit, and a fraction above 1 at the end means it met nothing.
void WorldImpl::castWheelRays(BodyRec& b, std::vector<WheelRay>& rays) {
    if (rays.empty()) return;
    btVector3 mn = rays[0].from, mx = rays[0].from;
    for (const WheelRay& r : rays) {
        mn.setMin(r.from);
        mn.setMin(r.to);
        mx.setMax(r.from);
        mx.setMax(r.to);
    }
    thread_local std::vector<const btCollisionObject*> candidates;
    candidates.clear();
    CollectObjects collect(candidates);
    broadphase_->aabbTest(mn, mx, collect);
    for (const btCollisionObject* obj : candidates) {
        ObjectTag* t = tagOf(obj);
        if (!t) continue;
        // The car's own body must not serve as its ground, and a body without solids has nothing
        // to hit.
        if (t->kind == ObjectTag::Body && (t->body == &b || t->body->solids.empty())) continue;
        if (t->kind == ObjectTag::Standalone) {
            ColliderRec* c = t->collider;
            if (c->trigger || c->body == &b) continue;
            // Only meshes that ride no body take this path, because the cached triangles are in
            // world space and would be stale as soon as the mesh moved.
            if (c->kind == ShapeKind::TriangleMesh && !c->body &&
                obj->getCollisionShape()->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE) {
                BodyRec::GroundCache& cache = groundCache(b, c, mn, mx);
                for (WheelRay& r : rays) {
                    if (!((r.mask >> c->layer) & 1u)) continue;
                    btVector3 rmin = r.from, rmax = r.from;
                    rmin.setMin(r.to);
                    rmax.setMax(r.to);
                    btVector3 d = r.to - r.from;
                    for (const BodyRec::GroundTriangle& tri : cache.triangles) {
                        // Comparing bounds is much cheaper than the ray test and rules out the
                        // triangles away from this ray.
                        if (tri.max.x() < rmin.x() || tri.min.x() > rmax.x() || tri.max.z() < rmin.z() ||
                            tri.min.z() > rmax.z() || tri.max.y() < rmin.y() || tri.min.y() > rmax.y())
                            continue;
                        float f;
                        // Strict, so at equal distance the earlier hit stays.
                        if (rayTriangle(tri, r.from, d, f) && f < r.fraction) {
                            r.fraction = f;
                            r.hit.collider = c;
                            r.hit.normal = tri.normal.normalized();
                            r.hit.triangleIndex = tri.index;
                        }
                    }
                }
                // The mesh is done for all rays and must not be tested by Bullet again below.
                continue;
            }
        }
        for (WheelRay& r : rays) {
            QueryFilter f;
            f.layerMask = r.mask;
            f.hitTriggers = false;
            f.ignoreBody = &b;
            if (!acceptObject(obj, f)) continue;
            bool handled = rayObjectAnalytic(obj, r.from, r.to, [&](int child, float frac, const btVector3& n) {
                ColliderRec* c = resolveLocalIndex(obj, child);
                if (!acceptCollider(c, f) || frac >= r.fraction) return;
                r.fraction = frac;
                r.hit.collider = c;
                r.hit.normal = n;
                r.hit.triangleIndex = -1;
            });
            if (handled) continue;
            // rayTestSingle does not ask needsCollision. The filter was therefore applied above,
            // and cb receives only Bullet's own results.
            ClosestRay cb(f, r.from, r.to);
            btTransform rf(btQuaternion::getIdentity(), r.from), rt(btQuaternion::getIdentity(), r.to);
            btCollisionWorld::rayTestSingle(rf, rt, const_cast<btCollisionObject*>(obj), obj->getCollisionShape(),
                                            obj->getWorldTransform(), cb);
            if (cb.rec && cb.closest < r.fraction) {
                r.fraction = cb.closest;
                r.hit.collider = cb.rec;
                r.hit.normal = cb.normal.length2() > 0 ? cb.normal.normalized() : cb.normal;
                r.hit.triangleIndex = cb.triangle;
            }
        }
    }
    for (WheelRay& r : rays) {
        // Point and distance are filled in once the nearest hit is settled. A fraction of 0.25 on
        // a ray 0.8 long gives a distance of 0.2.
        if (r.fraction > 1.0f) continue;
        r.hit.point = r.from.lerp(r.to, r.fraction);
        r.hit.distance = r.fraction * (r.to - r.from).length();
    }
}

// Runs before stepSimulation, which uses up the forces applied here. For each body it finds the
// wheel centres in the body's frame, shares out the mass, casts all the rays, and then works out
// suspension, grip and spin wheel by wheel.
void WorldImpl::stepWheels(float dt) {
    float g = gravity_.magnitude();
    thread_local std::vector<Vector3> localCentres;
    thread_local std::vector<Quaternion> wheelRotations;
    thread_local std::vector<WheelRay> rays;
    thread_local std::vector<char> active;
    for (BodyRec* b : bodies_) {
        if (!b->inWorld || b->wheels.empty() || b->owner->isKinematic()) continue;
        Rigidbody& r = *b->owner;
        btRigidBody& rb = *b->body;
        const btTransform& tr = rb.getWorldTransform();
        const btVector3 com = tr.getOrigin();
        // The body's own y axis in world space, the line along which the suspension works.
        const btVector3 up = tr.getBasis().getColumn(1);
        Transform* bodyT = r.transform();
        const Vector3 bodyScale = bodyT->localScale();
        const bool unitScale = bodyScale.x == 1.0f && bodyScale.y == 1.0f && bodyScale.z == 1.0f;
        const Quaternion bodyRot = fromBt(tr.getRotation());
        const Vector3 bodyCom = b->centerOfMass;
        // The body frame the centre of mass is given in: the object's pose
        // without its scale.
        const Vector3 bodyPos = fromBt(com) - bodyRot * bodyCom;
        const Quaternion bodyInvRot = Quaternion::inverse(bodyRot);

        size_t n = b->wheels.size();
        localCentres.resize(n);
        wheelRotations.resize(n);
        rays.resize(n);
        active.resize(n);
        for (size_t i = 0; i < n; ++i) {
            WheelCollider& wc = *b->wheels[i]->owner;
            // An inactive wheel keeps its place in these lists, so that index i means the same
            // wheel in all of them. It also still counts in updateSprungMasses.
            active[i] = wc.isActiveAndEnabled();
            Transform* t = wc.transform();
            // Wheels sit straight under the body almost always: their pose in
            // the body frame comes from their local pose, no walk up the tree.
            if (t->parent() == bodyT && unitScale) {
                localCentres[i] = t->localPosition() + t->localRotation() * Vector3::scale(t->localScale(), wc.center());
                wheelRotations[i] = bodyRot * t->localRotation();
            } else {
                // The general way: the world position taken back into the body's frame, with the
                // scale of the body's object already contained in the point.
                localCentres[i] = bodyInvRot * (t->transformPoint(wc.center()) - bodyPos);
                wheelRotations[i] = t->rotation();
            }
        }
        updateSprungMasses(*b, localCentres);
        for (size_t i = 0; i < n; ++i) {
            WheelRec* w = b->wheels[i];
            WheelRay& ray = rays[i];
            ray = WheelRay();
            if (!active[i]) continue;
            ray.from = com + toBt(bodyRot * (localCentres[i] - bodyCom));
            // The ray runs from the wheel's centre to where the tyre ends with the spring fully
            // extended. A travel of 0.3 and a radius of 0.35 make it 0.65 long.
            ray.to = ray.from - up * (w->owner->suspensionDistance() + w->owner->radius());
            ray.mask = layerCollisionBits(w->owner->gameObject()->layer());
        }
        castWheelRays(*b, rays);

        for (size_t i = 0; i < n; ++i) {
            WheelRec* w = b->wheels[i];
            WheelCollider& wc = *w->owner;
            if (!active[i]) {
                w->grounded = false;
                continue;
            }
            float radius = wc.radius();
            float travel = wc.suspensionDistance();
            const QueryHit& hit = rays[i].hit;
            bool grounded = rays[i].fraction <= 1.0f;

            wheel_model::SpinInput in;
            in.angularVelocity = w->angularVelocity;
            in.radius = radius;
            // The inertia of a solid disc: 20 kg with a radius of 0.35 give 0.5 * 20 * 0.1225 =
            // 1.225.
            in.inertia = 0.5f * wc.mass() * radius * radius;
            in.motorTorque = wc.motorTorque();
            in.brakeTorque = wc.brakeTorque();
            in.dampingRate = wc.wheelDampingRate();
            in.dt = dt;
            in.grounded = grounded;
            in.sprungMass = w->sprungMass;
            in.forwardFriction = wc.forwardFriction();
            in.sidewaysFriction = wc.sidewaysFriction();

            btVector3 appPoint, fwd, side, groundVelocity(0, 0, 0);
            btRigidBody* ground = nullptr;
            float suspension = 0.0f;
            if (grounded) {
                // Null for ground without a body, which is then treated as standing still.
                if (hit.collider->body && hit.collider->body->inWorld) ground = hit.collider->body->body.get();
                // The speed at the contact includes the turning of the body. Bullet expects the
                // offset from the centre of mass in world axes.
                btVector3 vBody = rb.getVelocityInLocalPoint(hit.point - com);
                if (ground)
                    groundVelocity = ground->getVelocityInLocalPoint(hit.point - ground->getWorldTransform().getOrigin());
                btVector3 vRel = vBody - groundVelocity;
                float compression = wheel_model::compressionFromDistance(hit.distance, radius, travel);
                // Positive while the spring closes: a body sinking at 0.5 m/s onto still ground
                // gives a rate of 0.5.
                float rate = -vRel.dot(up);
                suspension = wheel_model::suspensionForce(w->sprungMass, g, wc.suspensionSpring(), travel,
                                                          compression, rate);
                btVector3 nrm = hit.normal;
                float steer = wc.steerAngle() * mathf::Deg2Rad;
                // Steering turns about the wheel's y axis: 0 degrees is (0, 0, 1) and 90 degrees
                // is (1, 0, 0).
                Vector3 steered = steer == 0.0f ? Vector3::forward : Vector3(std::sin(steer), 0.0f, std::cos(steer));
                fwd = toBt(wheelRotations[i] * steered);
                // Removes the part that points into the ground, so the tyre pushes along the
                // surface.
                fwd -= nrm * fwd.dot(nrm);
                // The wheel points almost straight at the surface and nothing is left to
                // normalise. The direction then comes from its right axis: with the normal (0, 1,
                // 0) and right (1, 0, 0) the result is (0, 0, 1).
                if (fwd.length2() < 1e-10f) fwd = nrm.cross(toBt(wheelRotations[i] * Vector3::right)) * -1.0f;
                fwd.normalize();
                side = nrm.cross(fwd);
                // The spring pushes but never pulls the body down, so a negative force counts as
                // no load.
                in.load = std::max(suspension, 0.0f);
                in.forwardSpeed = vRel.dot(fwd);
                in.sidewaysSpeed = vRel.dot(side);
                appPoint = hit.point + up * wc.forceAppPointDistance();
                w->compression = compression;
                // The tyre may only cancel the slip, and the body it cancels
                // it against turns as well as moves: the mass it feels at the
                // contact is smaller than the sprung mass when the contact is
                // far below the centre of mass.
                float share = r.mass() > 0.0f ? w->sprungMass / r.mass() : 0.0f;
                // Bullet returns the inverse of the mass felt at this point along this direction.
                // For a body of 1000 kg, a wheel carrying 250 kg has a share of 0.25; with a
                // denominator of 0.002 the tyre feels 0.25 / 0.002 = 125 kg.
                float dF = rb.computeImpulseDenominator(appPoint, fwd);
                float dS = rb.computeImpulseDenominator(appPoint, side);
                in.forwardMass = dF > 0.0f ? share / dF : 0.0f;
                in.sidewaysMass = dS > 0.0f ? share / dS : 0.0f;
            }
            // Also runs for a wheel in the air, which still has motor, brake and damping acting on
            // its spin.
            wheel_model::SpinResult res = wheel_model::stepWheel(in);
            if (grounded) {
                btVector3 force = up * std::max(suspension, 0.0f) + fwd * res.forwardForce + side * res.sidewaysForce;
                // One force that is not finite would spoil the pose of the whole body, so the
                // wheel contributes nothing in this step.
                if (!finite(force) || !std::isfinite(suspension)) {
                    Log::error("WheelCollider: the wheel force is not finite; not applied");
                    force.setZero();
                    res = wheel_model::SpinResult();
                    suspension = 0.0f;
                }
                rb.applyForce(force, appPoint - com);
                // Ground that can move gets the opposite force at the same point. It is woken
                // because applyForce does not do so.
                if (ground && !ground->isStaticOrKinematicObject()) {
                    ground->applyForce(-force, appPoint - ground->getWorldTransform().getOrigin());
                    ground->activate();
                }
                w->hitPoint = fromBt(hit.point);
                w->hitNormal = fromBt(hit.normal);
                w->forwardDir = fromBt(fwd);
                w->sidewaysDir = fromBt(side);
                w->hitDistance = hit.distance;
                // An id instead of a pointer, since the collider may be gone by the time someone
                // asks. 0 stands for no contact.
                w->hitColliderId = hit.collider->id;
            } else {
                w->hitColliderId = 0;
                w->compression = 0.0f;
            }
            w->grounded = grounded;
            w->hitForce = suspension;
            w->forwardSlip = res.forwardSlip;
            w->sidewaysSlip = res.sidewaysSlip;
            // A bad value would be fed back into the next step and would never leave.
            w->angularVelocity = std::isfinite(res.angularVelocity) ? res.angularVelocity : 0.0f;
            float angle = wc.spinAngle_ + w->angularVelocity * dt;
            const float turn = 2.0f * mathf::PI;
            // Keeps the angle within one turn, so it does not lose precision over a long drive.
            // 6.5 becomes 0.217; -1 has a floor of -1 and becomes 5.283.
            if (angle >= turn || angle < 0.0f) angle -= turn * std::floor(angle / turn);
            wc.spinAngle_ = angle;
        }
    }
}

// Writes the outcome of the step to the transforms. Inactive bodies are passed over, and so are
// kinematic ones without a target, whose objects the game moves itself.
void WorldImpl::syncOut() {
    for (BodyRec* b : bodies_) {
        if (!b->inWorld) continue;
        Rigidbody& r = *b->owner;
        btRigidBody& rb = *b->body;
        Transform* t = r.transform();
        if (r.isKinematic()) {
            if (b->hasKinematicTarget) {
                // A target counts for one step and has to be set again for the next.
                b->hasKinematicTarget = false;
                t->setPositionAndRotation(b->kinematicPosition, b->kinematicRotation);
                // Read back instead of copied: under a parent, the trip through the local pose can
                // change the last bits, and syncIn compares bit for bit. A copy could look like a
                // move by the game on every step.
                b->lastPosition = t->position();
                b->lastRotation = t->rotation();
                placeBodyTriggers(*b);
            }
            continue;
        }
        if (!rb.isActive()) continue;
        btTransform tr = rb.getWorldTransform();
        if (!finite(tr) || !finite(rb.getLinearVelocity()) || !finite(rb.getAngularVelocity())) {
            Log::error("Rigidbody: the body's motion became non-finite; it is put back at rest");
            // The transform has not been written yet, so the stored pose is still the last good
            // one.
            btTransform f = bodyFrame(*b, b->lastPosition, b->lastRotation);
            rb.setWorldTransform(f);
            rb.setInterpolationWorldTransform(f);
            rb.setLinearVelocity(btVector3(0, 0, 0));
            rb.setAngularVelocity(btVector3(0, 0, 0));
            rb.clearForces();
            continue;
        }
        btVector3 w = rb.getAngularVelocity();
        float maxW = r.maxAngularVelocity();
        // Shortens the vector and keeps its direction: a speed of 10 with a limit of 7 is scaled
        // by 0.7.
        if (w.length2() > maxW * maxW) rb.setAngularVelocity(w * (maxW / w.length()));
        Quaternion q = fromBt(tr.getRotation());
        // The reverse of bodyFrame: from the centre of mass back to the object's pivot.
        Vector3 p = fromBt(tr.getOrigin()) - q * r.centerOfMass();
        t->setPositionAndRotation(p, q);
        b->lastPosition = t->position();
        b->lastRotation = t->rotation();
        placeBodyTriggers(*b);
    }
}

void WorldImpl::physicsStep(float dt) {
    // Written as a negation so that NaN is refused along with zero and negative steps.
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    Vector3 g = Physics::gravity();
    if (!samePose(g, gravity_)) {
        gravity_ = g;
        world_->setGravity(toBt(g));
        // Bodies that do without gravity are set back to zero after the world's value has changed.
        for (BodyRec* b : bodies_)
            if (b->inWorld && !b->owner->useGravity()) b->body->setGravity(btVector3(0, 0, 0));
    }
    if (layerMatrixVersion() != matrixVersion_) {
        matrixVersion_ = layerMatrixVersion();
        // Puts waiting objects into the world first. The stored version makes this happen once for
        // each change of the matrix.
        flush();
        refilterAll();
    }
    // The first flush puts new objects into the world, so that syncIn can compare them. The second
    // builds what syncIn queued, before wheels and solver look at the shapes.
    flush();
    syncIn();
    flush();
    stepWheels(dt);
    for (BodyRec* b : bodies_) {
        if (!b->inWorld) continue;
        Rigidbody& r = *b->owner;
        if (!r.isKinematic() && (r.drag() > 0.0f || r.angularDrag() > 0.0f) && b->body->isActive()) {
            btRigidBody& rb = *b->body;
            // Dividing cannot reverse the motion, however large the drag: with a drag of 1000 and
            // a step of 0.02 the speed falls to 1 / 21, where multiplying by 1 - 20 would fling
            // the body backwards.
            rb.setLinearVelocity(rb.getLinearVelocity() / (1.0f + r.drag() * dt));
            rb.setAngularVelocity(rb.getAngularVelocity() / (1.0f + r.angularDrag() * dt));
        }
        if (b->owner->constraints() != RigidbodyConstraintsNone) {
            // Frozen axes hold still even against velocity the body already had.
            btRigidBody& rb = *b->body;
            // The factors are 0 or 1 for each axis, as applyBodySettings set them.
            rb.setLinearVelocity(rb.getLinearVelocity() * rb.getLinearFactor());
            rb.setAngularVelocity(rb.getAngularVelocity() * rb.getAngularFactor());
        }
        // Taken after drag and frozen axes but before the solver runs, because contact reports
        // need the speed before the impact.
        b->preStepVelocity = fromBt(b->body->getLinearVelocity());
        b->preStepAngularVelocity = fromBt(b->body->getAngularVelocity());
    }
    // With no substeps allowed, Bullet advances once by exactly dt and keeps no remainder for
    // later.
    world_->stepSimulation(dt, 0, dt);
    ++steps_;
    syncOut();
    // Only collects. The game's callbacks run later, from contactCallbacks.
    gatherContacts();
}

// Writes 13 numbers for each body in the world, followed by the spin of each wheel, so a car with
// four wheels takes 17. Nothing says which body a block belongs to: restoreBodies relies on the
// same bodies and wheels in the same order.
std::vector<float> WorldImpl::captureBodies() const {
    std::vector<float> out;
    for (const BodyRec* b : bodies_) {
        if (!b->inWorld) continue;
        const btTransform& t = b->body->getWorldTransform();
        btQuaternion q = t.getRotation();
        btVector3 v = b->body->getLinearVelocity(), w = b->body->getAngularVelocity();
        const float vals[] = {t.getOrigin().x(), t.getOrigin().y(), t.getOrigin().z(), q.x(), q.y(), q.z(), q.w(),
                              v.x(), v.y(), v.z(), w.x(), w.y(), w.z()};
        out.insert(out.end(), std::begin(vals), std::end(vals));
        for (const WheelRec* wr : b->wheels) out.push_back(wr->angularVelocity);
    }
    return out;
}

void WorldImpl::restoreBodies(const std::vector<float>& s) {
    size_t i = 0;
    for (BodyRec* b : bodies_) {
        if (!b->inWorld) continue;
        // Stops at the first body whose numbers are not all there. Bodies before it are already
        // restored.
        if (i + 13 + b->wheels.size() > s.size()) return;
        btTransform t(btQuaternion(s[i + 3], s[i + 4], s[i + 5], s[i + 6]), btVector3(s[i], s[i + 1], s[i + 2]));
        btRigidBody& rb = *b->body;
        rb.setWorldTransform(t);
        rb.setInterpolationWorldTransform(t);
        rb.setLinearVelocity(btVector3(s[i + 7], s[i + 8], s[i + 9]));
        rb.setAngularVelocity(btVector3(s[i + 10], s[i + 11], s[i + 12]));
        i += 13;
        for (WheelRec* wr : b->wheels) wr->angularVelocity = s[i++];
        Quaternion q = fromBt(t.getRotation());
        Transform* tr = b->owner->transform();
        // The object is moved along with the body and its pose stored, or the next syncIn would
        // take the old transform for a move and teleport the body back.
        tr->setPositionAndRotation(fromBt(t.getOrigin()) - q * b->owner->centerOfMass(), q);
        b->lastPosition = tr->position();
        b->lastRotation = tr->rotation();
        world_->updateSingleAabb(&rb);
        placeBodyTriggers(*b);
    }
}

// --- contacts ---------------------------------------------------------------------

void WorldImpl::gatherContacts() {
    // Copies the contact points out of Bullet and sorts them by pair, so that the points of one
    // pair stand together. The callbacks work from this copy, so they may change the world without
    // disturbing a walk over Bullet's manifolds.
    points_.clear();
    int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        int count = m->getNumContacts();
        if (count == 0) continue;
        ObjectTag* t0 = tagOf(m->getBody0());
        ObjectTag* t1 = tagOf(m->getBody1());
        if (!t0 || !t1) continue;
        for (int j = 0; j < count; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            // For a body, the index stored in the point is the child number in its compound.
            ColliderRec* c0 = t0->kind == ObjectTag::Standalone ? t0->collider : childCollider(t0->body, pt.m_index0);
            ColliderRec* c1 = t1->kind == ObjectTag::Standalone ? t1->collider : childCollider(t1->body, pt.m_index1);
            // Null comes from a slot that was blanked and not yet rebuilt.
            if (!c0 || !c1 || c0 == c1) continue;
            bool trigger = c0->trigger || c1->trigger;
            // A trigger needs a real overlap, while solids count as touching up to the offset: a
            // gap of 0.005 reports two solids but no trigger.
            if (pt.getDistance() > (trigger ? 0.0f : kContactOffset)) continue;
            PointEntry e;
            // The smaller id always becomes side a. When the sides are exchanged, the two
            // positions change places and the normal is reversed, so contactCallbacks can rely on
            // one meaning.
            if (c0->id < c1->id) {
                e = {pairKey(c0->id, c1->id), trigger, pt.m_positionWorldOnA, pt.m_positionWorldOnB,
                     pt.m_normalWorldOnB, pt.getDistance(), pt.getAppliedImpulse()};
            } else {
                e = {pairKey(c1->id, c0->id), trigger, pt.m_positionWorldOnB, pt.m_positionWorldOnA,
                     -pt.m_normalWorldOnB, pt.getDistance(), pt.getAppliedImpulse()};
            }
            points_.push_back(e);
        }
    }
    // Stable, so the points within a pair keep the order in which Bullet listed them.
    std::stable_sort(points_.begin(), points_.end(),
                     [](const PointEntry& a, const PointEntry& b) { return a.key < b.key; });
    contactsPending_ = true;
}

namespace {

enum class Phase { Enter, Stay, Exit };

// The id has to match as well, because a collider that left and was registered again is a new one
// to the pairs.
bool alive(const ColliderRec* c, uint32_t id) {
    return c && c->world && c->id == id && c->owner && c->owner->gameObject() && !c->owner->isMarkedForDestroy();
}

// Both colliders of a report, held so that every delivery can check they
// are still there (and still in the world) before naming them.
struct ReportSubjects {
    Handle<Collider> self, other;
    // A raw pointer is enough: it is used for the first delivery, before any callback has run.
    GameObject* go = nullptr;
    // Null when the body sits on the collider's own object, so that object does not hear the event
    // twice.
    Handle<GameObject> bodyGo;
    ReportSubjects(ColliderRec* s, ColliderRec* o)
        : self(s->owner), other(o->owner), go(s->owner->gameObject()),
          bodyGo(s->body && s->body->owner->gameObject() != go ? s->body->owner->gameObject() : nullptr) {}
    bool valid() const {
        const Collider* s = self.get();
        const Collider* o = other.get();
        // Destroyed, on its way out, or out of the world (disabled, deactivated).
        return s && o && !s->isMarkedForDestroy() && !o->isMarkedForDestroy() && s->record()->world &&
               o->record()->world;
    }
    template <class F>
    void send(const char* callback, F&& call) const {
        // deliver asks this before each component, so a callback that destroys either collider
        // ends the report for the rest.
        auto check = [this] { return valid(); };
        deliver(go, callback, call, check);
        // The object may be gone now; its body's object is reached by handle.
        if (GameObject* b = bodyGo.get(); b && valid()) deliver(b, callback, call, check);
    }
};

// The components on self's object, and on its body's object, hear about other. The pointer taken
// here is handed on only while ReportSubjects still finds both colliders valid.
void sendTrigger(Phase phase, ColliderRec* self, ColliderRec* other) {
    Collider* otherCollider = other->owner;
    auto call = [&](Component& comp) {
        switch (phase) {
            case Phase::Enter: comp.onTriggerEnter(otherCollider); break;
            case Phase::Stay: comp.onTriggerStay(otherCollider); break;
            case Phase::Exit: comp.onTriggerExit(otherCollider); break;
        }
    };
    // Indexed by Phase, so the order must follow the enum.
    static const char* const kNames[] = {"onTriggerEnter", "onTriggerStay", "onTriggerExit"};
    ReportSubjects(self, other).send(kNames[static_cast<int>(phase)], call);
}

void sendCollision(Phase phase, ColliderRec* self, ColliderRec* other, const Collision& collision) {
    auto call = [&](Component& comp) {
        switch (phase) {
            case Phase::Enter: comp.onCollisionEnter(collision); break;
            case Phase::Stay: comp.onCollisionStay(collision); break;
            case Phase::Exit: comp.onCollisionExit(collision); break;
        }
    };
    static const char* const kNames[] = {"onCollisionEnter", "onCollisionStay", "onCollisionExit"};
    ReportSubjects(self, other).send(kNames[static_cast<int>(phase)], call);
}

// The linear velocity from before the step; turning is not included. A collider without a body in
// the world counts as still.
Vector3 velocityOf(const ColliderRec* c) {
    return c->body && c->body->inWorld ? c->body->preStepVelocity : Vector3();
}

}  // namespace

void WorldImpl::contactCallbacks() {
    // Each gathered set is reported once. Without a step in between, a second call does nothing.
    if (!contactsPending_) return;
    contactsPending_ = false;
    pairs_.clear();
    thread_local std::vector<size_t> groupStart;
    groupStart.clear();
    // The points are sorted, so a new key starts a new pair. Points with the keys A, A, B give the
    // pairs A and B and the starts 0 and 2; the end mark 3 is added below.
    for (size_t i = 0; i < points_.size(); ++i) {
        if (i == 0 || points_[i].key != points_[i - 1].key) {
            const PointEntry& e = points_[i];
            pairs_.push_back({e.key, static_cast<uint32_t>(e.key >> 32), static_cast<uint32_t>(e.key), e.trigger});
            groupStart.push_back(i);
        }
    }
    // The end mark lets the last pair read its range like the others.
    groupStart.push_back(points_.size());

    // Refilled for each side of each pair, so a callback that wants to keep the report has to copy
    // it.
    thread_local Collision scratch;
    auto sendPair = [&](Phase phase, const PairState& p, size_t group) {
        // Looked up afresh before each side: a callback may have removed
        // either collider, and its record with it.
        ColliderRec* a = nullptr;
        ColliderRec* b = nullptr;
        auto resolve = [&] {
            a = colliderById(p.a);
            b = colliderById(p.b);
            return alive(a, p.a) && alive(b, p.b);
        };
        if (!resolve()) return;
        if (p.trigger) {
            sendTrigger(phase, a, b);
            // The other side hears only if the first side's callbacks left both colliders in
            // place.
            if (resolve()) sendTrigger(phase, b, a);
            return;
        }
        // Collision reports need a moving body on one side.
        bool dynA = a->body && !a->body->owner->isKinematic();
        bool dynB = b->body && !b->body->owner->isKinematic();
        if (!dynA && !dynB) return;
        for (int side = 0; side < 2; ++side) {
            if (!resolve()) return;
            ColliderRec* self = side == 0 ? a : b;
            ColliderRec* other = side == 0 ? b : a;
            Collision& c = scratch;
            c.collider = other->owner;
            c.rigidbody = other->body ? other->body->owner : nullptr;
            // The motion of the other collider as seen from self. Falling at (0, -3, 0) onto still
            // ground gives (0, 3, 0).
            c.relativeVelocity = velocityOf(other) - velocityOf(self);
            c.impulse = Vector3();
            c.contacts.clear();
            // A pair that has ended has no points in this step, so an exit report has no contacts
            // and the group passed for it is not read.
            if (phase != Phase::Exit) {
                for (size_t i = groupStart[group]; i < groupStart[group + 1]; ++i) {
                    const PointEntry& e = points_[i];
                    // e.normalOnB points from b towards a.
                    btVector3 normal = side == 0 ? e.normalOnB : -e.normalOnB;
                    ContactPoint cp;
                    cp.point = fromBt((e.onA + e.onB) * 0.5f);
                    cp.normal = fromBt(normal);
                    cp.separation = e.distance;
                    cp.thisCollider = self->owner;
                    cp.otherCollider = other->owner;
                    c.contacts.push_back(cp);
                    // Each normal points towards self, so this is the push self received. Two
                    // points with an impulse of 2 each on level ground add up to (0, 4, 0).
                    c.impulse += cp.normal * e.impulse;
                }
            }
            sendCollision(phase, self, other, c);
        }
    };

    // Both lists are sorted by key: walk them together.
    exits_.clear();
    size_t i = 0, j = 0;
    // A merge of two sorted lists. With the pairs 1 and 3 now, and 1 and 2 before, it reports stay
    // for 1, puts 2 aside as an exit and reports enter for 3.
    while (i < pairs_.size() || j < previousPairs_.size()) {
        if (j >= previousPairs_.size() || (i < pairs_.size() && pairs_[i].key < previousPairs_[j].key)) {
            sendPair(Phase::Enter, pairs_[i], i);
            ++i;
        } else if (i >= pairs_.size() || previousPairs_[j].key < pairs_[i].key) {
            exits_.push_back(previousPairs_[j]);
            ++j;
        } else {
            // A pair that turned from trigger to solid (or back) leaves and comes in again.
            if (pairs_[i].trigger != previousPairs_[j].trigger) {
                exits_.push_back(previousPairs_[j]);
                sendPair(Phase::Enter, pairs_[i], i);
            } else {
                sendPair(Phase::Stay, pairs_[i], i);
            }
            ++i;
            ++j;
        }
    }
    // Exits go out after all enters and stays.
    for (const PairState& p : exits_) sendPair(Phase::Exit, p, 0);
    // Only now, since the calls above read from pairs_. The order is kept, so the list is ready
    // for the next merge.
    std::swap(previousPairs_, pairs_);
}

// --- queries ----------------------------------------------------------------------

bool WorldImpl::raycast(const btVector3& from, const btVector3& dir, float maxDistance, const QueryFilter& f,
                        QueryHit* hit) {
    // Takes in colliders and bodies that were added or changed since the last step.
    flush();
    float len = dir.length();
    // The negated test refuses a NaN length too. An infinite distance is allowed and is cut to
    // kMaxQueryDistance below.
    if (!(len > 1e-12f) || !finite(from) || !finite(dir) || std::isnan(maxDistance) || maxDistance <= 0.0f)
        return false;
    float dist = std::min(maxDistance, kMaxQueryDistance);
    // The direction need not have unit length: (0, 0, 2) with a distance of 10 is scaled by 5 and
    // ends 10 away.
    btVector3 to = from + dir * (dist / len);
    ClosestRay cb(f, from, to);
    world_->rayTest(from, to, cb);
    if (!cb.rec) return false;
    // A caller who only wants a yes or no may pass null.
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
    // Emptied before the input is checked, so a refused query leaves no old hits behind.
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
    // Nearest first; hits at the same distance come in no particular order.
    std::sort(out.begin(), out.end(), [](const QueryHit& a, const QueryHit& b) { return a.distance < b.distance; });
}

bool WorldImpl::sphereCast(const btVector3& from, float radius, const btVector3& dir, float maxDistance,
                           const QueryFilter& f, QueryHit* hit) {
    flush();
    float len = dir.length();
    // The radius has to be positive and finite. NaN fails the negated comparison.
    if (!(len > 1e-12f) || !finite(from) || !finite(dir) || !(radius > 0.0f) || !std::isfinite(radius) ||
        std::isnan(maxDistance) || maxDistance <= 0.0f)
        return false;
    float dist = std::min(maxDistance, kMaxQueryDistance);
    btVector3 to = from + dir * (dist / len);
    btSphereShape sphere(radius);
    ClosestSweep cb(f);
    // Both ends have the same rotation, so the sphere only travels.
    world_->convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                            btTransform(btQuaternion::getIdentity(), to), cb);
    if (!cb.rec) return false;
    if (hit) {
        hit->collider = cb.rec;
        hit->point = cb.point;
        hit->normal = cb.normal.length2() > 0 ? cb.normal.normalized() : cb.normal;
        // How far the sphere's centre travels before it touches, not the distance to the point of
        // contact.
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
    // A radius of zero is accepted as a test of a single point. Bullet gets a tiny sphere instead
    // of one without size.
    btSphereShape sphere(std::max(radius, 1e-4f));
    // The probe never joins the world and lives only for this call. The collector gets its address
    // to tell it from the object it touches.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), center));
    OverlapCollector cb(f, &probe, out);
    world_->contactTest(&probe, cb);
}

}  // namespace engine::physics_detail
