// The fixed step: transforms in, the wheel pass, one library step,
// transforms out; and the saved states the benchmarks restore.

#include "engine/physics/internal/world_internal.h"

#include <cmath>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/prefetch.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace engine::physics_detail {

using ChainLink = ColliderRec::ChainLink;

namespace {

inline bool sameLink(const ChainLink& l, const Transform* t, Vector3 p, Quaternion q, Vector3 s) {
    return l.transform == t && samePose(l.position, p) && samePose(l.rotation, q) && samePose(l.scale, s);
}

// True while no transform from the collider's object up to the root has
// moved, turned, rescaled or changed parent since recordChain.
inline bool chainUnchanged(const ColliderRec& c) {
    if (c.chainLength <= 0) return false;
    // The first link is the owner's own transform, which never changes.
    const Transform* t = c.chain[0].transform;
    for (int i = 0; i < c.chainLength; ++i, t = t->parent()) {
        if (!t || !sameLink(c.chain[i], t, t->localPosition(), t->localRotation(), t->localScale())) return false;
    }
    if (!t) return c.deepAncestor.transform == nullptr;
    return sameLink(c.deepAncestor, t, t->position(), t->rotation(), t->lossyScale());
}

bool bodyChainUnchanged(const ColliderRec& c, const Transform* bodyT) {
    if (c.chainLength < 0) return false;
    const Transform* t = c.owner->transform();
    for (int i = 0; i < c.chainLength; ++i, t = t->parent()) {
        if (!t || !sameLink(c.chain[i], t, t->localPosition(), t->localRotation(), t->localScale())) return false;
    }
    if (!c.deepAncestor.transform) return true;
    return t == bodyT && samePose(c.deepAncestor.scale, bodyT->lossyScale());
}

// Hints only, never reads of what they name. The first lines of a body's
// record hold everything the step reads and writes of it.
void prefetchHot(const BodyRec* b) { prefetchBytes(b, 3 * 64); }

// The library body's pose and motion, and the transform's local pose and
// change bookkeeping, which lead its fields. Needs the record itself in the
// cache: it reads two pointers from it.
void prefetchMotion(const BodyRec* b) {
    if (const btRigidBody* rb = b->body.get()) {
        prefetchBytes(&rb->getWorldTransform(), sizeof(btTransform));
        // The activation state, between the pose and the motion (where this
        // version of the library keeps it; elsewhere the hint is merely wasted).
        __builtin_prefetch(reinterpret_cast<const char*>(rb) + 240);
        __builtin_prefetch(&rb->getLinearVelocity());
        __builtin_prefetch(reinterpret_cast<const char*>(&rb->getAngularVelocity()) + sizeof(btVector3) - 1);
    }
    if (const Transform* t = b->transform)
        prefetchBytes(reinterpret_cast<const char*>(t) + sizeof(Component), 3 * 64, true);
}

// Walks bodies in order, asking for the data of the next ones while one is
// handled: the library's step has just walked its own data, and ours has
// left the nearest cache. Two bodies ahead, the records; one ahead, what
// they point to, which needs the record already in.
template <class Visit>
void walkAhead(const std::vector<BodyRec*>& bodies, Visit&& visit) {
    const size_t count = bodies.size();
    for (size_t i = 0; i < count; ++i) {
        if (i + 2 < count) prefetchHot(bodies[i + 2]);
        if (i + 1 < count) prefetchMotion(bodies[i + 1]);
        visit(bodies[i]);
    }
}
}  // namespace

void recordChain(ColliderRec& c) {
    const Transform* t = c.owner->transform();
    int n = 0;
    for (; t && n < ColliderRec::kChainLinks; t = t->parent(), ++n)
        c.chain[n] = {t, t->localPosition(), t->localRotation(), t->localScale()};
    c.chainLength = n;
    if (t) c.deepAncestor = {t, t->position(), t->rotation(), t->lossyScale()};
    else c.deepAncestor = ChainLink();
}

// The same for a collider on a body: the local poses from the collider's
// object up to the body's, and the body's scale. The body's own pose is the
// body's business.
void recordBodyChain(ColliderRec& c, const Transform* bodyT) {
    const Transform* t = c.owner->transform();
    int n = 0;
    for (; t && t != bodyT && n < ColliderRec::kChainLinks; t = t->parent(), ++n)
        c.chain[n] = {t, t->localPosition(), t->localRotation(), t->localScale()};
    c.chainLength = n;
    // Deeper than the links below the body: the rest is not followed.
    if (t == bodyT) c.deepAncestor = {bodyT, Vector3(), Quaternion(), bodyT->lossyScale()};
    else c.deepAncestor = ChainLink();
}

// --- the fixed step ---------------------------------------------------------------

void WorldImpl::syncLayers() {
    refreshRayMasks();
    for (BodyRec* b : bodies_) {
        if (!b->inWorld) continue;
        int layer = b->owner->gameObject()->layer();
        if (layer == b->tag.layer) continue;
        b->tag.layer = layer;
        rejoinDynamics(*b);
    }
    for (ColliderRec* c : colliders_) {
        int layer = c->ownerObject->layer();
        if (layer == c->layer) continue;
        if (c->body) {
            // A part put on another layer: the body is rebuilt around it.
            colliderChanged(c);
            continue;
        }
        if (!c->inWorld) continue;
        c->layer = layer;
        c->tag.layer = layer;
        eraseFromBroadphase(*c->object);
        insertIntoBroadphase(*c->object);
    }
}

void WorldImpl::syncIn() {
    // Only what game code touched since the last step: a city that stands
    // still costs nothing here, however many colliders it has.
    if (GameObject::layerChangeStamp() != layerChanges_) {
        layerChanges_ = GameObject::layerChangeStamp();
        syncLayers();
    }
    if (movedBodies_.empty() && movedColliders_.empty()) return;
    thread_local std::vector<BodyRec*> bodies;
    bodies.swap(movedBodies_);
    movedBodies_.clear();
    for (BodyRec* b : bodies) b->movedSlot = SIZE_MAX;
    for (BodyRec* b : bodies) {
        if (!b->inWorld) continue;
        Transform* t = b->owner->transform();
        if (b->hasKinematicTarget && b->owner->isKinematic()) {
            wakeBody(*b);
            // Bullet derives the kinematic velocity from the previous pose.
            b->body->setWorldTransform(bodyFrame(*b, b->kinematicPosition, b->kinematicRotation));
            continue;
        }
        Vector3 p = t->position();
        Quaternion q = t->rotation();
        if (samePose(p, b->lastPosition) && samePose(q, b->lastRotation)) continue;
        if (!finite(p) || !finite(q)) {
            Log::error("Rigidbody: the object's position or rotation is not finite; the body stays where it was");
            Transform::MuteListeners ours(physicsListenerGroup());
            t->setPositionAndRotation(b->lastPosition, b->lastRotation);
            continue;
        }
        teleportBody(*b);
    }
    thread_local std::vector<ColliderRec*> colliders;
    colliders.swap(movedColliders_);
    movedColliders_.clear();
    for (ColliderRec* c : colliders) c->movedSlot = SIZE_MAX;
    for (ColliderRec* c : colliders) {
        if (c->body) {
            if (!c->body->inWorld) continue;
            // A part moved, turned or rescaled on its body, taken off it, or
            // the body rescaled: the body is rebuilt around its parts' new frames.
            if (bodyChainUnchanged(*c, c->body->owner->transform())) continue;
            c->needsAttach = true;  // it may have been moved to another body, or off this one
            colliderChanged(c);
            continue;
        }
        if (!c->inWorld || chainUnchanged(*c)) continue;
        // Put under a body (a parcel strapped to a car, say): it joins it at
        // the flush that follows.
        c->needsAttach = true;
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
        if (!samePose(s, c->lastScale)) {
            colliderChanged(c);
            continue;
        }
        wakeAround(*c->object);  // what rested on it where it was
        c->object->setWorldTransform(colliderWorldFrame(*c));
        world_->updateSingleAabb(c->object.get());
        wakeAround(*c->object);  // what it now touches
        ++c->version;
    }
}

void WorldImpl::syncOut() {
    if (awake_.empty()) return;
    thread_local std::vector<BodyRec*> fellAsleep;
    fellAsleep.clear();
    // Our own writes: the bodies' parts move with them, nothing to look at.
    std::optional<Transform::MuteListeners> ours(std::in_place, physicsListenerGroup());
    walkAhead(awake_, [&](BodyRec* b) {
        if (!b->inWorld) return;
        const BodySettings& r = b->settings;
        btRigidBody& rb = *b->body;
        Transform* t = b->transform;
        if (r.kinematic) {
            if (b->hasKinematicTarget) {
                b->hasKinematicTarget = false;
                t->setPositionAndRotation(b->kinematicPosition, b->kinematicRotation);
                b->lastPosition = t->position();
                b->lastRotation = t->rotation();
                placeBodyTriggers(*b);
            } else if (rb.getActivationState() == ISLAND_SLEEPING) {
                fellAsleep.push_back(b);
            }
            return;
        }
        // The library takes a body whose bounds overflowed out of the
        // simulation for good, motion and all; it is put back at rest below
        // like any other body whose motion stopped being finite.
        const bool overflowed = rb.getActivationState() == DISABLE_SIMULATION;
        if (!rb.isActive() && !overflowed) {
            fellAsleep.push_back(b);
            return;
        }
        const btTransform& tr = rb.getWorldTransform();
        // The rotation is worked out once: the check below and the write-back
        // both need it.
        const Quaternion q = rotationOf(tr.getBasis());
        const btVector3& o = tr.getOrigin();
        const btVector3& v = rb.getLinearVelocity();
        const btVector3& w = rb.getAngularVelocity();
        if (overflowed ||
            !allFinite(o.x(), o.y(), o.z(), q.x, q.y, q.z, q.w, v.x(), v.y(), v.z(), w.x(), w.y(), w.z())) {
            Log::error("Rigidbody: the body's motion became non-finite; it is put back at rest");
            btTransform f = bodyFrame(*b, b->lastPosition, b->lastRotation);
            rb.setWorldTransform(f);
            rb.setInterpolationWorldTransform(f);
            rb.setLinearVelocity(btVector3(0, 0, 0));
            rb.setAngularVelocity(btVector3(0, 0, 0));
            rb.clearForces();
            if (overflowed) rb.forceActivationState(ACTIVE_TAG);
            if (b->inDynamics) world_->updateSingleAabb(&rb);
            return;
        }
        const float maxW = r.maxAngularVelocity;
        if (w.length2() > maxW * maxW) rb.setAngularVelocity(w * (maxW / w.length()));
        // The record's own centre of mass: the owner's accessor would flush
        // the world, once per body, in the middle of writing it out.
        Vector3 p = fromBt(o) - q * b->centerOfMass;
        t->setPositionAndRotation(p, q);
        // What was written, not read back (reading would bring the world
        // pose up to date for nothing): exact for a body at the root, and a
        // change notice is all that ever compares against it.
        b->lastPosition = p;
        b->lastRotation = q;
        if (!b->triggers.empty()) placeBodyTriggers(*b);
    });
    ours.reset();
    // Out of the list after the walk: resting takes a body out of it.
    for (BodyRec* b : fellAsleep) setResting(*b, true);
}

void WorldImpl::physicsStep(float dt) {
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    Vector3 g = Physics::gravity();
    if (!samePose(g, gravity_)) {
        gravity_ = g;
        world_->setGravity(toBt(g));
        for (BodyRec* b : bodies_)
            if (b->inWorld && !b->owner->useGravity()) b->body->setGravity(btVector3(0, 0, 0));
    }
    if (layerMatrixVersion() != matrixVersion_) {
        matrixVersion_ = layerMatrixVersion();
        flush();
        refilterAll();
        refreshRayMasks();
    }
    flush();
    syncIn();
    flush();
    stepWheels(dt);
    walkAhead(awake_, [dt](BodyRec* b) {
        if (!b->inWorld) return;
        const BodySettings& r = b->settings;
        if (!r.kinematic && (r.drag > 0.0f || r.angularDrag > 0.0f) && b->body->isActive()) {
            btRigidBody& rb = *b->body;
            rb.setLinearVelocity(rb.getLinearVelocity() / (1.0f + r.drag * dt));
            rb.setAngularVelocity(rb.getAngularVelocity() / (1.0f + r.angularDrag * dt));
        }
        if (r.constraints != RigidbodyConstraintsNone) {
            // Frozen axes hold still even against velocity the body already had.
            btRigidBody& rb = *b->body;
            rb.setLinearVelocity(rb.getLinearVelocity() * rb.getLinearFactor());
            rb.setAngularVelocity(rb.getAngularVelocity() * rb.getAngularFactor());
        }
        b->preStepVelocity = fromBt(b->body->getLinearVelocity());
    });
    world_->stepSimulation(dt, 0, dt);
    ++steps_;
    // Contacts first: a body the step woke by touching it must be written back too.
    gatherContacts();
    syncOut();
}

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
        {
            Transform::MuteListeners ours(physicsListenerGroup());
            tr->setPositionAndRotation(fromBt(t.getOrigin()) - q * b->owner->centerOfMass(), q);
        }
        b->lastPosition = tr->position();
        b->lastRotation = tr->rotation();
        wakeBody(*b);
        if (b->inDynamics) world_->updateSingleAabb(&rb);
        placeBodyTriggers(*b);
    }
}

}  // namespace engine::physics_detail
