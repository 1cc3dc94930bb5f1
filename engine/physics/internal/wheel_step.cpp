// The wheel pass: sprung masses, the suspension rays (with a cache of the
// ground triangles around each car), suspension and tyre forces.

#include "engine/physics/internal/world_internal.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/physics/wheel_model.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace engine::physics_detail {

// Shares the body's mass among its wheels and stores the result in each wheel's sprungMass. The
// inputs of the last solve are kept in the record, and nothing is solved while they stay the same.
// local holds the wheel centres in the body's frame, in the order of b.wheels, and must have at
// least as many entries.
void WorldImpl::updateSprungMasses(BodyRec& b, const std::vector<Vector3>& local) {
    // The record's mass and centre of mass: called in the step, after the flush.
    const float mass = b.settings.mass;
    size_t n = b.wheels.size();
    Vector3 com = b.centerOfMass;
    // The size check has to stand before std::equal, which reads n entries of sprungForWheels and
    // would run past its end after a wheel was added.
    if (b.sprungForMass == mass && samePose(b.sprungForCenter, com) && b.sprungForWheels.size() == n &&
        std::equal(local.begin(), local.begin() + static_cast<long>(n), b.sprungForWheels.begin(),
                   [](Vector3 a, Vector3 c) { return samePose(a, c); }))
        return;
    b.sprungForMass = mass;
    b.sprungForCenter = com;
    b.sprungForWheels.assign(local.begin(), local.begin() + static_cast<long>(n));
    // Scratch arrays kept per thread, so their memory is reused from one solve to the next. They
    // hold no state between calls.
    thread_local std::vector<float> xs, zs, out;
    xs.resize(n);
    zs.resize(n);
    out.resize(n);
    for (size_t i = 0; i < n; ++i) {
        xs[i] = local[i].x;
        zs[i] = local[i].z;
    }
    // The solver gets the x and z positions only, so the split depends on where the wheels stand
    // in plan and not on their height.
    wheel_model::solveSprungMasses(xs.data(), zs.data(), n, mass, com.x, com.z, out.data());
    for (size_t i = 0; i < n; ++i) b.wheels[i]->sprungMass = out[i];
}

namespace {

// Only notes the objects whose boxes overlap the query; filtering and ray tests follow once the
// broadphase walk is over.
struct CollectObjects : btBroadphaseAabbCallback {
    std::vector<const btCollisionObject*>& out;
    explicit CollectObjects(std::vector<const btCollisionObject*>& o) : out(o) {}
    bool process(const btBroadphaseProxy* proxy) override {
        out.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

// Stores mesh triangles in world space with edges, normal and bounds worked out, so that wheel
// rays can be tested against them without transforming anything. It holds references to the list
// and the frame, which must outlive it.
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
        // Left at its raw length: rayTriangle needs only the sign of a dot product, and
        // castWheelRays normalizes it when there is a hit.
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
    // Refuses rays that run along the face or come from behind it. A triangle with no area has a
    // zero normal and is dropped here too.
    if (d.dot(t.normal) >= 0.0f) return false;
    btVector3 p = d.cross(t.e2);
    float det = t.e1.dot(p);
    if (std::fabs(det) < 1e-12f) return false;
    float inv = 1.0f / det;
    btVector3 s = from - t.v0;
    // u and v place the hit along e1 and e2; it lies in the triangle when both are at least 0 and
    // their sum is at most 1. Take v0 at the origin, e1 = (0,0,1), e2 = (1,0,0), a start at
    // (0.25,1,0.25) and d = (0,-2,0): det is 2, and u and v are both 0.25.
    float u = s.dot(p) * inv;
    if (u < 0.0f || u > 1.0f) return false;
    btVector3 q = s.cross(t.e1);
    float v = d.dot(q) * inv;
    if (v < 0.0f || u + v > 1.0f) return false;
    // The distance as a fraction of d, which is not a unit vector. In the example above it is 0.5:
    // a ray 2 long that starts 1 above the face.
    float f = t.e2.dot(q) * inv;
    if (f < 0.0f || f > 1.0f) return false;
    fraction = f;
    return true;
}

}  // namespace

// Returns the world-space triangles of a mesh around the box mn to mx, gathering them again when
// the stored ones don't serve. The reference points into b.groundCaches, so it must not be kept
// across another call, which may add or erase entries.
BodyRec::GroundCache& WorldImpl::groundCache(BodyRec& b, ColliderRec* mesh, const btVector3& mn, const btVector3& mx) {
    BodyRec::GroundCache* cache = nullptr;
    for (auto& c : b.groundCaches) {
        // The id is compared as well as the pointer, so a different record at the same address
        // does not pick up old triangles.
        if (c.collider == mesh && c.colliderId == mesh->id) cache = &c;
    }
    // The stored set serves only if the mesh has the same version and the old region holds the
    // whole new box. Since the triangles are in world space, a change to the mesh that leaves its
    // version alone would go unnoticed here.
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
    // The region is grown past the box that was asked for, so a moving car stays inside it for
    // several steps. Rays spanning 10 to 12 on an axis give a region of 6 to 16.
    cache->regionMin = mn - margin;
    cache->regionMax = mx + margin;
    cache->triangles.clear();
    const btCollisionObject& obj = *mesh->object;
    const btTransform& frame = obj.getWorldTransform();
    btTransform inv = frame.inverse();
    // Starts inverted, with the minimum huge and the maximum hugely negative, so the first corner
    // sets both.
    btVector3 lmin(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), lmax = -lmin;
    // The mesh may be turned, so all eight corners are taken to its frame and boxed again; two
    // opposite corners would not be enough. The bits of i choose the sides: i = 5 is maximum x,
    // minimum y, maximum z.
    for (int i = 0; i < 8; ++i) {
        btVector3 corner((i & 1) ? cache->regionMax.x() : cache->regionMin.x(),
                         (i & 2) ? cache->regionMax.y() : cache->regionMin.y(),
                         (i & 4) ? cache->regionMax.z() : cache->regionMin.z());
        btVector3 l = inv * corner;
        lmin.setMin(l);
        lmax.setMax(l);
    }
    CollectTriangles cb(cache->triangles, frame);
    // The bounds are in the mesh's own frame and the callback turns the triangles back to world
    // space. The cast relies on the caller having checked the shape type.
    static_cast<const btConcaveShape*>(obj.getCollisionShape())->processAllTriangles(&cb, lmin, lmax);
    return *cache;
}

// Finds the nearest ground hit for each wheel ray of one body and writes it into the ray. Rays
// must come in with a fraction above 1, which stands for no hit; a candidate replaces the current
// one only when it is strictly nearer, whichever path found it.
void WorldImpl::castWheelRays(BodyRec& b, std::vector<WheelRay>& rays) {
    if (rays.empty()) return;
    // One box around all the rays lets a single broadphase query serve every wheel.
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
        // The car must not stand on itself: its own body is skipped here and its standalone
        // colliders a few lines below.
        if (t->kind == ObjectTag::Body && (t->body == &b || t->body->solids.empty())) continue;
        if (t->kind == ObjectTag::Standalone) {
            ColliderRec* c = t->collider;
            if (c->trigger || c->body == &b) continue;
            // Meshes without a body go through the triangle cache. The shape type is checked
            // besides the collider's kind because groundCache casts the shape to a concave one.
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
                        // A cheap box test first: the cache covers the surroundings of the whole
                        // car, and most of its triangles can be nowhere near this wheel.
                        if (tri.max.x() < rmin.x() || tri.min.x() > rmax.x() || tri.max.z() < rmin.z() ||
                            tri.min.z() > rmax.z() || tri.max.y() < rmin.y() || tri.min.y() > rmax.y())
                            continue;
                        float f;
                        if (rayTriangle(tri, r.from, d, f) && f < r.fraction) {
                            r.fraction = f;
                            r.hit.collider = c;
                            r.hit.normal = tri.normal.normalized();
                            r.hit.triangleIndex = tri.index;
                        }
                    }
                }
                // The mesh is finished, even if no ray hit it. Falling through would cast the same
                // rays at it again through Bullet.
                continue;
            }
        }
        // The general path, for bodies and for standalone colliders other than cached meshes:
        // exact tests where they apply, Bullet's ray test otherwise.
        for (WheelRay& r : rays) {
            QueryFilter f;
            f.layerMask = r.mask;
            f.hitTriggers = false;
            f.ignoreBody = &b;
            // rayTestSingle does not call needsCollision, so the object filter has to be applied
            // by hand.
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
            ClosestRay cb(f, r.from, r.to);
            btTransform rf(btQuaternion::getIdentity(), r.from), rt(btQuaternion::getIdentity(), r.to);
            // Tests this one object directly, without another walk of the broadphase. The cast is
            // there because Bullet's signature takes a non-const object.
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
        // Point and distance are worked out once, for the final nearest hit. A ray 0.8 long with
        // fraction 0.5 gives a distance of 0.4; a ray that missed keeps its default hit.
        if (r.fraction > 1.0f) continue;
        r.hit.point = r.from.lerp(r.to, r.fraction);
        r.hit.distance = r.fraction * (r.to - r.from).length();
    }
}

// Runs the wheels of the awake, non-kinematic bodies in a fixed order: wheel poses, sprung masses,
// rays, then forces and spin, and last whether the body may sleep. The forces need the sprung
// masses and hits of this same step, so the stages can't be swapped. Forces are only applied to
// the bodies here; the solver turns them into motion later.
void WorldImpl::stepWheels(float dt) {
    if (wheels_.empty()) return;
    float g = gravity_.magnitude();
    thread_local std::vector<Vector3> localCentres;
    thread_local std::vector<Quaternion> wheelRotations;
    thread_local std::vector<WheelRay> rays;
    // Bodies at rest are skipped: a parked car keeps its last contacts.
    for (size_t bi = 0; bi < awake_.size(); ++bi) {
        BodyRec* b = awake_[bi];
        if (!b->inWorld || b->wheels.empty() || b->settings.kinematic) continue;
        btRigidBody& rb = *b->body;
        const btTransform& tr = rb.getWorldTransform();
        // Bullet puts a rigid body's origin at its centre of mass, not at the object's own origin;
        // the offsets below depend on this.
        const btVector3 com = tr.getOrigin();
        const btVector3 up = tr.getBasis().getColumn(1);
        const Quaternion bodyRot = fromBt(tr.getRotation());
        const Vector3 bodyCom = b->centerOfMass;

        size_t n = b->wheels.size();
        localCentres.resize(n);
        wheelRotations.resize(n);
        rays.resize(n);
        for (size_t i = 0; i < n; ++i) {
            WheelRec* w = b->wheels[i];
            // The pose in the body's frame is worked out once and kept until poseKnown is cleared.
            // Whatever moves a wheel relative to its body has to clear it, or the old pose stays
            // in use.
            if (!w->poseKnown) {
                WheelCollider& wc = *w->owner;
                Transform* t = wc.transform();
                Transform* bodyT = b->transform;
                const Vector3 bodyScale = bodyT->localScale();
                // Wheels sit straight under the body almost always: their
                // pose in the body frame is their local pose.
                if (t->parent() == bodyT && bodyScale.x == 1.0f && bodyScale.y == 1.0f && bodyScale.z == 1.0f) {
                    w->localCentre = t->localPosition() + t->localRotation() * Vector3::scale(t->localScale(), wc.center());
                    w->localRotation = t->localRotation();
                } else {
                    // The body frame the centre of mass is given in: the
                    // object's pose without its scale.
                    const Vector3 bodyPos = fromBt(com) - bodyRot * bodyCom;
                    const Quaternion bodyInvRot = Quaternion::inverse(bodyRot);
                    // The centre goes to world space through the wheel's full transform, scale
                    // included, and comes back through the unscaled body frame.
                    w->localCentre = bodyInvRot * (t->transformPoint(wc.center()) - bodyPos);
                    w->localRotation = bodyInvRot * t->rotation();
                }
                w->poseKnown = true;
            }
            localCentres[i] = w->localCentre;
            wheelRotations[i] = bodyRot * w->localRotation;
        }
        updateSprungMasses(*b, localCentres);
        for (size_t i = 0; i < n; ++i) {
            WheelRec* w = b->wheels[i];
            WheelRay& ray = rays[i];
            // The array is reused between bodies, so the ray is reset first; otherwise a hit from
            // the car before would count as ground.
            ray = WheelRay();
            // localCentres are measured from the object's origin and com is the centre of mass, so
            // the offset between them is taken out: a wheel at x = 0.8 with the centre of mass at
            // x = 0.1 lies 0.7 to the side.
            ray.from = com + toBt(bodyRot * (localCentres[i] - bodyCom));
            // Reaches to the bottom of the tyre at full droop: a travel of 0.3 and a radius of
            // 0.35 make a ray 0.65 long.
            ray.to = ray.from - up * (w->settings.suspensionDistance + w->settings.radius);
            ray.mask = w->rayMask;
        }
        castWheelRays(*b, rays);

        for (size_t i = 0; i < n; ++i) {
            WheelRec* w = b->wheels[i];
            const WheelSettings& wc = w->settings;
            float radius = wc.radius;
            float travel = wc.suspensionDistance;
            const QueryHit& hit = rays[i].hit;
            bool grounded = rays[i].fraction <= 1.0f;

            wheel_model::SpinInput in;
            in.angularVelocity = w->angularVelocity;
            in.radius = radius;
            // The wheel is taken as a solid disc, half m r squared: 20 kg at a radius of 0.5 m
            // gives 2.5.
            in.inertia = 0.5f * wc.mass * radius * radius;
            in.motorTorque = wc.motorTorque;
            in.brakeTorque = wc.brakeTorque;
            in.dampingRate = wc.dampingRate;
            in.dt = dt;
            in.grounded = grounded;
            in.sprungMass = w->sprungMass;
            in.forwardFriction = wc.forwardFriction;
            in.sidewaysFriction = wc.sidewaysFriction;

            btVector3 appPoint, fwd, side, groundVelocity(0, 0, 0);
            btRigidBody* ground = nullptr;
            float suspension = 0.0f;
            if (grounded) {
                // A hit on a collider whose body is in the world means ground that can move and be
                // pushed; otherwise ground stays null and counts as standing still.
                if (hit.collider->body && hit.collider->body->inWorld) ground = hit.collider->body->body.get();
                btVector3 vBody = rb.getVelocityInLocalPoint(hit.point - com);
                if (ground)
                    groundVelocity = ground->getVelocityInLocalPoint(hit.point - ground->getWorldTransform().getOrigin());
                // Slip and damping use the speed relative to the ground, so a car at rest on a
                // moving platform sees none.
                btVector3 vRel = vBody - groundVelocity;
                w->hitVelocity = fromBt(vRel);
                float compression = wheel_model::compressionFromDistance(hit.distance, radius, travel);
                // Positive while the suspension is being compressed: a body sinking at 0.5 along
                // its up axis gives a rate of 0.5.
                float rate = -vRel.dot(up);
                suspension = wheel_model::suspensionForce(w->sprungMass, g, wc.spring, travel,
                                                          compression, rate);
                // Adds to the spring once its travel is used up. The depth passed is positive when
                // the ground is nearer than the radius: radius 0.35 and distance 0.30 give 0.05.
                suspension += wheel_model::bumpStopForce(w->sprungMass, g, radius - hit.distance, rate, suspension,
                                                         dt);
                btVector3 nrm = hit.normal;
                float steer = wc.steerAngle * mathf::Deg2Rad;
                // The steered heading in the wheel's own frame, turning from z towards x: 0
                // degrees is (0,0,1) and 90 degrees is (1,0,0).
                Vector3 steered = steer == 0.0f ? Vector3::forward : Vector3(std::sin(steer), 0.0f, std::cos(steer));
                fwd = toBt(wheelRotations[i] * steered);
                // Lays the heading on the contact plane, so tyre forces act along the ground and
                // not into it.
                fwd -= nrm * fwd.dot(nrm);
                // If the heading points along the normal, almost nothing is left and normalizing
                // would divide by nearly zero. The wheel's right axis then gives a heading: with
                // the normal up, up cross right is (0,0,-1), and the sign flip makes it forward.
                if (fwd.length2() < 1e-10f) fwd = nrm.cross(toBt(wheelRotations[i] * Vector3::right)) * -1.0f;
                fwd.normalize();
                side = nrm.cross(fwd);
                // The ground can push but not pull, so a negative suspension force gives the tyre
                // no load, and no lift in the force below.
                in.load = std::max(suspension, 0.0f);
                in.forwardSpeed = vRel.dot(fwd);
                in.sidewaysSpeed = vRel.dot(side);
                appPoint = hit.point + up * wc.forceAppPointDistance;
                w->compression = compression;
                // The tyre may only cancel the slip, and the body it cancels
                // it against turns as well as moves: the mass it feels at the
                // contact is smaller than the sprung mass when the contact is
                // far below the centre of mass.
                const float mass = b->settings.mass;
                float share = mass > 0.0f ? w->sprungMass / mass : 0.0f;
                // Bullet returns the inverse of the mass felt at that point in that direction.
                // With a mass of 1200 and a sprung mass of 300 the share is 0.25: without turning
                // the denominator is 1/1200 and the result 300; if turning raises it to 1/800, the
                // result is 200.
                float dF = rb.computeImpulseDenominator(appPoint, fwd);
                float dS = rb.computeImpulseDenominator(appPoint, side);
                in.forwardMass = dF > 0.0f ? share / dF : 0.0f;
                in.sidewaysMass = dS > 0.0f ? share / dS : 0.0f;
            }
            // Also run in the air, where motor, brake and damping still change the spin. The
            // contact inputs then keep their defaults.
            wheel_model::SpinResult res = wheel_model::stepWheel(in);
            if (grounded) {
                btVector3 force = up * std::max(suspension, 0.0f) + fwd * res.forwardForce + side * res.sidewaysForce;
                // A single NaN given to the solver would spread to the body's pose, so force, spin
                // result and suspension are reset together.
                if (!finite(force) || !std::isfinite(suspension)) {
                    Log::error("WheelCollider: the wheel force is not finite; not applied");
                    force.setZero();
                    res = wheel_model::SpinResult();
                    suspension = 0.0f;
                }
                // applyForce takes the point relative to the centre of mass, in world axes.
                rb.applyForce(force, appPoint - com);
                // The ground gets the opposite force at the same point. It is also woken, as a
                // sleeping body would not answer to it.
                if (ground && !ground->isStaticOrKinematicObject()) {
                    ground->applyForce(-force, appPoint - ground->getWorldTransform().getOrigin());
                    wakeBody(*hit.collider->body);
                }
                w->hitPoint = fromBt(hit.point);
                w->hitNormal = fromBt(hit.normal);
                w->forwardDir = fromBt(fwd);
                w->sidewaysDir = fromBt(side);
                // Kept in the body's frame: read after the step, the contact
                // is where the wheel now stands, not where it stood before.
                w->localPoint = tr.invXform(hit.point);
                // The transpose of a rotation is its inverse, so this takes the world heading into
                // the body's frame. wheelContactNow turns it back.
                w->localForward = tr.getBasis().transpose() * fwd;
                w->hitDistance = hit.distance;
                // The ground's owner is looked up again only when the collider changes, so a wheel
                // rolling on the same one keeps its reference.
                if (w->hitColliderId != hit.collider->id) {
                    w->hitColliderId = hit.collider->id;
                    w->ground = hit.collider->owner;
                }
            } else {
                // An id of 0 means no contact, and makes the next landing store its owner afresh.
                // The contact point and directions keep their last values.
                w->hitColliderId = 0;
                w->compression = 0.0f;
            }
            w->grounded = grounded;
            w->hitForce = suspension;
            w->forwardSlip = res.forwardSlip;
            w->sidewaysSlip = res.sidewaysSlip;
            // A non-finite speed would feed into the next step and into the angle for good, so the
            // wheel is stopped instead.
            w->angularVelocity = std::isfinite(res.angularVelocity) ? res.angularVelocity : 0.0f;
            float angle = w->spinAngle + w->angularVelocity * dt;
            const float turn = 2.0f * mathf::PI;
            // Brings the angle back to one turn, from below as well: -0.5 has a floor of -1, so a
            // full turn is added and it becomes about 5.78. Unbounded, it would lose precision on
            // a long drive.
            if (angle >= turn || angle < 0.0f) angle -= turn * std::floor(angle / turn);
            w->spinAngle = angle;
        }

        // A motor torque of exactly zero on every wheel that stands on the
        // ground lets the body fall asleep when the library finds it still;
        // anything else (a driven wheel, one in the air) keeps it awake.
        bool mayRest = true;
        for (size_t i = 0; i < n && mayRest; ++i)
            mayRest = b->wheels[i]->grounded && b->wheels[i]->settings.motorTorque == 0.0f;
        int state = rb.getActivationState();
        // The state is touched only when it has to change. Resetting the sleep timer in every step
        // would keep a parked car from ever reaching sleep.
        if (mayRest && state == DISABLE_DEACTIVATION) {
            // The forced call is needed because setActivationState leaves a body in
            // DISABLE_DEACTIVATION as it is.
            rb.forceActivationState(ACTIVE_TAG);
            rb.setDeactivationTime(0);
        } else if (!mayRest && state != DISABLE_DEACTIVATION) {
            rb.forceActivationState(DISABLE_DEACTIVATION);
        }
    }
}

// Gives a wheel's contact at the body's present pose from what stepWheels stored. The outputs are
// first set to the values from the ray, which stand if the body is missing or not in the world.
void WorldImpl::wheelContactNow(const WheelRec& w, Vector3& point, Vector3& forward, Vector3& sideways) const {
    point = w.hitPoint;
    forward = w.forwardDir;
    sideways = w.sidewaysDir;
    const BodyRec* b = w.body;
    if (!b || !b->inWorld) return;
    // Carried from the frame of the ray to the body's pose now; the heading
    // turned with the body is laid back on the ground.
    const btTransform& tr = b->body->getWorldTransform();
    point = fromBt(tr * w.localPoint);
    btVector3 n = toBt(w.hitNormal);
    btVector3 f = tr.getBasis() * w.localForward;
    f -= n * f.dot(n);
    // With no heading left in the contact plane, the stored directions stay as they are; the point
    // has already been moved.
    if (f.length2() < 1e-10f) return;
    f.normalize();
    forward = fromBt(f);
    // The same order of the cross product as in stepWheels, so sideways keeps its sign.
    sideways = fromBt(n.cross(f));
}

}  // namespace engine::physics_detail
