// Bringing Bullet up to date: shapes built from the components, colliders
// attached to their bodies, compounds, mass and inertia, body settings.

#include "engine/physics/internal/world_internal.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"

namespace engine::physics_detail {

// --- bringing Bullet up to date ---------------------------------------------------

btTransform colliderWorldFrame(const ColliderRec& c) {
    Transform* t = c.owner->transform();
    Vector3 p = t->position();
    Quaternion q = t->rotation();
    Vector3 s = t->lossyScale();
    Vector3 centre = p + q * Vector3::scale(s, c.owner->center());
    return btTransform(toBt(q), toBt(centre));
}

namespace {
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
        b->compound->getChildList()[c->childIndex].m_childShape = emptyShape_.get();
        b->compound->recalculateLocalAabb();
    }
    auto it = std::find(b->solids.begin(), b->solids.end(), c);
    if (it != b->solids.end()) *it = nullptr;
    c->childIndex = -1;
    c->body = nullptr;
    b->needsShape = true;
    c->needsShape = true;
    if (c->world == this) queue(c);
}

void WorldImpl::addStandalone(ColliderRec* c) {
    if (!c->body && !finite(colliderWorldFrame(*c))) {
        if (!c->nonFiniteLogged) Log::error("Collider: its object's pose is not finite; it stays out of the world");
        c->nonFiniteLogged = true;
        c->needsShape = true;
        queue(c);
        return;
    }
    if (!c->object) c->object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *c->object;
    o.setCollisionShape(c->shape.get());
    c->tag.kind = ObjectTag::Standalone;
    c->tag.collider = c;
    c->tag.body = c->body;
    c->tag.layer = c->layer;
    c->tag.trigger = c->trigger;
    c->tag.dynamic = c->body && !c->body->owner->isKinematic();
    c->tag.resting = c->body && c->body->resting;
    o.setUserPointer(&c->tag);
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (c->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    flags |= c->body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    o.setCollisionFlags(flags);
    // Static scenery sleeps so the world does not refresh its bounds every
    // step; a trigger riding a body sleeps and wakes with it.
    o.forceActivationState(c->body && !c->body->resting ? ACTIVE_TAG : ISLAND_SLEEPING);
    if (c->body && c->body->inWorld) {
        o.setWorldTransform(c->body->body->getWorldTransform() * c->localInBody);
    } else {
        o.setWorldTransform(colliderWorldFrame(*c));
    }
    recordChain(*c);
    if (!c->inWorld) {
        insertIntoBroadphase(o);
        c->inWorld = true;
    } else {
        world_->updateSingleAabb(&o);
    }
}

// Scenery and triggers live in the broadphase only, not in the library
// world's list of objects: that list is walked whole several times a step
// (bounds, islands, kinematic state), and a city's thousands of resting
// colliders would pay for it though nothing about them changes. Pairs,
// contacts, queries and the solver all reach them through the broadphase;
// their bounds are refreshed here whenever they move.
void WorldImpl::insertIntoBroadphase(btCollisionObject& o) {
    btVector3 mn, mx;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), mn, mx);
    o.setBroadphaseHandle(broadphase_->createProxy(mn, mx, o.getCollisionShape()->getShapeType(), &o,
                                                   btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter,
                                                   dispatcher_.get()));
    // The same widened bounds the library gives its own objects.
    world_->updateSingleAabb(&o);
}

void WorldImpl::eraseFromBroadphase(btCollisionObject& o) {
    if (btBroadphaseProxy* proxy = o.getBroadphaseHandle()) {
        // Its pairs go with it, and their contact points.
        broadphase_->getOverlappingPairCache()->cleanProxyFromPairs(proxy, dispatcher_.get());
        broadphase_->destroyProxy(proxy, dispatcher_.get());
    }
    o.setBroadphaseHandle(nullptr);
}

void WorldImpl::removeStandalone(ColliderRec* c) {
    if (c->object && c->inWorld) {
        wakeAround(*c->object);
        eraseFromBroadphase(*c->object);
    }
    c->inWorld = false;
}

namespace {
// Farthest a wheel's ray reaches below its body's own bounds, for waking a
// car parked on scenery that moved or went: its wheels touch what its body
// does not.
constexpr float kWheelReach = 3.0f;

struct SleepersAround : btBroadphaseAabbCallback {
    btVector3 min, max;  // what touches these bounds rests on the object
    std::vector<BodyRec*>& out;
    SleepersAround(const btVector3& mn, const btVector3& mx, std::vector<BodyRec*>& o) : min(mn), max(mx), out(o) {}
    bool process(const btBroadphaseProxy* proxy) override {
        ObjectTag* t = tagOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (!t || t->kind != ObjectTag::Body || !t->dynamic || !t->resting) return true;
        if (t->body->wheels.empty() && !TestAabbAgainstAabb2(min, max, proxy->m_aabbMin, proxy->m_aabbMax))
            return true;
        out.push_back(t->body);
        return true;
    }
};
}  // namespace

void WorldImpl::wakeAround(const btCollisionObject& o) {
    // Bullet leaves a sleeping island alone when what holds it up leaves or
    // moves (and a body at rest keeps no pair with scenery to notice it), so
    // bodies in reach wake themselves up and fall.
    btVector3 mn, mx;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), mn, mx);
    if (!finite(mn) || !finite(mx)) return;
    const btVector3 margin(kContactOffset, kContactOffset, kContactOffset);
    const btVector3 reach(kWheelReach, kWheelReach, kWheelReach);
    thread_local std::vector<BodyRec*> sleepers;
    sleepers.clear();
    SleepersAround collect(mn - margin, mx + margin, sleepers);
    broadphase_->aabbTest(mn - reach, mx + reach, collect);
    // Woken after the walk: waking adds pairs to the broadphase.
    for (BodyRec* b : sleepers) wakeBody(*b);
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

    Collider* owner = c->owner;
    Vector3 scale = owner->transform()->lossyScale();
    c->trigger = owner->isTrigger();
    c->material = owner->sharedMaterial();
    c->layer = owner->gameObject()->layer();
    c->lastScale = scale;
    owner->buildShape(*c, scale);
    if (!c->shape) c->shape = std::make_unique<btEmptyShape>();
    c->shape->setUserPointer(c);
    c->needsShape = false;
    ++c->version;

    if (b) b->needsShape = true;
    if (!b || c->trigger) addStandalone(c);
}

void WorldImpl::flush() {
    if (!dirty_) return;
    dirty_ = false;
    // Only the colliders that were added or changed: the city's thousands
    // of resting ones are not walked. By index, since the passes queue more.
    for (size_t i = 0; i < pending_.size(); ++i) {
        ColliderRec* c = pending_[i];
        if (!c->needsAttach) continue;
        c->needsAttach = false;
        BodyRec* nb = findBody(c->owner);
        if (nb == c->body) continue;
        if (c->body) detachFromBody(c);
        c->body = nb;
        if (nb) {
            nb->colliders.push_back(c);
            nb->needsShape = true;
        }
        c->needsShape = true;
    }
    for (WheelRec* w : wheels_) {
        if (!w->needsAttach) continue;
        w->needsAttach = false;
        BodyRec* nb = findBody(w->owner);
        w->poseKnown = false;
        w->rayMask = layerCollisionBits(w->owner->gameObject()->layer());
        if (nb == w->body) {
            // Moved on a parked car: it looks at the ground again.
            if (nb && nb->resting) wakeBody(*nb);
            continue;
        }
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
    for (ColliderRec* c : pending_) {
        if (c->needsShape || c->needsAttach) pending_[kept++] = c;
        else c->queued = false;
    }
    pending_.resize(kept);
    if (kept > 0) dirty_ = true;
    for (BodyRec* b : bodies_)
        if (b->needsShape) rebuildBody(b);
}

void WorldImpl::buildPendingShapes() {
    flush();
    static_cast<btDbvtBroadphase*>(broadphase_.get())->optimize();
}

btTransform WorldImpl::bodyFrame(const BodyRec& b, Vector3 pos, Quaternion rot) const {
    Vector3 com = b.owner->centerOfMass();
    return btTransform(toBt(rot), toBt(pos + rot * com));
}

void WorldImpl::rebuildBody(BodyRec* b) {
    b->needsShape = false;
    btRigidBody& rb = *b->body;
    joinDynamics(*b, false);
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
        float v = std::max(c->volume, 1e-9f);
        totalVolume += v;
        weighted += c->centerInBodyObject * v;
    }
    if (!b->centerOfMassSet) b->centerOfMass = totalVolume > 0.0f ? weighted / totalVolume : Vector3();

    btTransform frame = bodyFrame(*b, pos, rot);
    btTransform inv = frame.inverse();
    auto compound = std::make_unique<btCompoundShape>(b->solids.size() > 8);
    // Inertia per kilogram about the centre of mass, in the body frame.
    btVector3 inertia(0, 0, 0);
    for (size_t i = 0; i < b->solids.size(); ++i) {
        ColliderRec* c = b->solids[i];
        btTransform local = inv * frames[i];
        compound->addChildShape(local, c->shape.get());
        c->childIndex = static_cast<int>(i);
        c->localInBody = local;
        float share = totalVolume > 0.0f ? std::max(c->volume, 1e-9f) / totalVolume : 0.0f;
        btVector3 own(0, 0, 0);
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
        for (int j = 0; j < 3; ++j) {
            float rotated = 0.0f;
            for (int k = 0; k < 3; ++k) rotated += r[j][k] * r[j][k] * own[k];
            inertia[j] += rotated + share * (d.length2() - d[j] * d[j]);
        }
    }
    if (b->solids.empty()) inertia = btVector3(1, 1, 1) / 6.0f;
    for (int j = 0; j < 3; ++j) inertia[j] = std::max(inertia[j], btScalar(1e-6f));
    b->inertia = fromBt(inertia);
    for (size_t i = 0; i < b->triggers.size(); ++i) {
        ColliderRec* c = b->triggers[i];
        c->localInBody = inv * colliderWorldFrame(*c);
        c->childIndex = -1;
    }

    for (ColliderRec* c : b->colliders) recordBodyChain(*c, t);
    rb.setCollisionShape(b->solids.empty() ? static_cast<btCollisionShape*>(emptyShape_.get()) : compound.get());
    b->compound = std::move(compound);
    rb.setWorldTransform(frame);
    rb.setInterpolationWorldTransform(frame);
    b->lastPosition = pos;
    b->lastRotation = rot;
    b->tag.kind = ObjectTag::Body;
    b->tag.body = b;
    b->tag.collider = nullptr;
    b->tag.layer = owner.gameObject()->layer();
    b->tag.trigger = false;
    b->tag.dynamic = !owner.isKinematic();
    rb.setUserPointer(&b->tag);
    applyBodySettings(*b);
    // A kinematic body enters at rest until it is moved (it cannot have been
    // yet), as does one told to sleep before it joined; anything else comes
    // in awake. Decided before the body joins, so the broadphase pairs it
    // with the scenery only when it is awake.
    const bool rest = b->sleepRequested || owner.isKinematic();
    b->sleepRequested = false;
    b->resting = rest;
    b->tag.resting = rest;
    if (rest) {
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
        rb.forceActivationState(ISLAND_SLEEPING);
        markResting(*b);
    } else {
        rb.forceActivationState(ACTIVE_TAG);
        rb.setDeactivationTime(0);
        markAwake(*b);
    }
    b->preStepVelocity = Vector3();
    joinDynamics(*b, !(rest && b->solids.empty()));
    b->inWorld = true;
    b->sprungForMass = -1.0f;
    for (ColliderRec* c : b->triggers) {
        c->tag.body = b;
        c->tag.dynamic = b->tag.dynamic;
        if (c->inWorld) {
            // Taken out and put back: its pairs were made for the rest it had before.
            eraseFromBroadphase(*c->object);
            c->tag.resting = rest;
            c->object->forceActivationState(rest ? ISLAND_SLEEPING : ACTIVE_TAG);
            c->object->setWorldTransform(rb.getWorldTransform() * c->localInBody);
            insertIntoBroadphase(*c->object);
        } else {
            addStandalone(c);
            recordBodyChain(*c, t);
        }
    }
}

void WorldImpl::applyBodySettings(BodyRec& b) {
    Rigidbody& r = *b.owner;
    btRigidBody& rb = *b.body;
    int flags = rb.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    float dt = Time::fixedDeltaTime();
    if (r.isKinematic()) {
        rb.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        rb.setMassProps(0.0f, btVector3(0, 0, 0));
    } else {
        rb.setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        rb.setMassProps(r.mass(), toBt(b.inertia * r.mass()));
    }
    // Kinematic bodies fall asleep like the rest once they stop being moved;
    // a body on wheels is kept awake by the wheel pass while any wheel is
    // driven (stepWheels), and nothing else is.
    if ((r.isKinematic() || b.wheels.empty()) && rb.getActivationState() == DISABLE_DEACTIVATION)
        rb.forceActivationState(ACTIVE_TAG);
    rb.updateInertiaTensor();
    // Drag is applied by us before each step (see physicsStep): Bullet's
    // damping factor cannot express a large drag in single precision.
    rb.setDamping(0.0f, 0.0f);
    (void)dt;
    if (r.useGravity()) {
        rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(toBt(gravity_));
    } else {
        rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(btVector3(0, 0, 0));
    }
    int c = r.constraints();
    rb.setLinearFactor(btVector3((c & FreezePositionX) ? 0.0f : 1.0f, (c & FreezePositionY) ? 0.0f : 1.0f,
                                 (c & FreezePositionZ) ? 0.0f : 1.0f));
    rb.setAngularFactor(btVector3((c & FreezeRotationX) ? 0.0f : 1.0f, (c & FreezeRotationY) ? 0.0f : 1.0f,
                                  (c & FreezeRotationZ) ? 0.0f : 1.0f));
    // The sleep threshold is a kinetic energy per kilogram; Bullet wants speeds.
    float v = std::sqrt(2.0f * std::max(r.sleepThreshold(), 0.0f));
    rb.setSleepingThresholds(v, v);
    bool ccd = r.collisionDetectionMode() != CollisionDetectionMode::Discrete;
    if (ccd && b.compound) {
        btVector3 center;
        btScalar radius = 0.0f;
        b.compound->getBoundingSphere(center, radius);
        rb.setCcdMotionThreshold(radius * 0.5f);
        rb.setCcdSweptSphereRadius(radius * 0.4f);
    } else {
        rb.setCcdMotionThreshold(0.0f);
    }
    b.tag.dynamic = !r.isKinematic();
}

void WorldImpl::teleportBody(BodyRec& b) {
    if (!b.inWorld) return;
    Transform* t = b.owner->transform();
    Vector3 p = t->position();
    Quaternion q = t->rotation();
    btTransform f = bodyFrame(b, p, q);
    wakeBody(b);
    b.body->setWorldTransform(f);
    b.body->setInterpolationWorldTransform(f);
    if (b.inDynamics) world_->updateSingleAabb(b.body.get());
    b.lastPosition = p;
    b.lastRotation = q;
    placeBodyTriggers(b);
}

// --- rest and waking ----------------------------------------------------------------

void WorldImpl::markAwake(BodyRec& b) {
    if (b.awakeSlot != SIZE_MAX) return;
    b.awakeSlot = awake_.size();
    awake_.push_back(&b);
}

void WorldImpl::markResting(BodyRec& b) {
    if (b.awakeSlot == SIZE_MAX) return;
    // Swapped with the last: the order of awake bodies carries no meaning.
    awake_[b.awakeSlot] = awake_.back();
    awake_[b.awakeSlot]->awakeSlot = b.awakeSlot;
    awake_.pop_back();
    b.awakeSlot = SIZE_MAX;
}

namespace {
struct CollectProxies : btBroadphaseAabbCallback {
    std::vector<btBroadphaseProxy*>& out;
    explicit CollectProxies(std::vector<btBroadphaseProxy*>& o) : out(o) {}
    bool process(const btBroadphaseProxy* proxy) override {
        out.push_back(const_cast<btBroadphaseProxy*>(proxy));
        return true;
    }
};
}  // namespace

void WorldImpl::pairWithStill(btCollisionObject& o, bool add) {
    btBroadphaseProxy* proxy = o.getBroadphaseHandle();
    if (!proxy) return;
    // The broadphase pairs two proxies when their (widened) tree volumes
    // meet: the same volume finds exactly what it would have paired with.
    const btDbvtVolume& volume = static_cast<btDbvtProxy*>(proxy)->leaf->volume;
    thread_local std::vector<btBroadphaseProxy*> found;
    found.clear();
    CollectProxies collect(found);
    broadphase_->aabbTest(volume.Mins(), volume.Maxs(), collect);
    btOverlappingPairCache* pairs = broadphase_->getOverlappingPairCache();
    for (btBroadphaseProxy* other : found) {
        if (other == proxy) continue;
        const ObjectTag* t = tagOf(static_cast<btCollisionObject*>(other->m_clientObject));
        if (!t || !(isScenery(*t) || t->resting)) continue;
        if (add) pairs->addOverlappingPair(proxy, other);  // the filter still decides
        else pairs->removeOverlappingPair(proxy, other, dispatcher_.get());
    }
}

void WorldImpl::setResting(BodyRec& b, bool resting) {
    if (b.resting == resting) return;
    b.resting = resting;
    b.tag.resting = resting;
    if (resting) {
        markResting(b);
        // What the reports read as its velocity before the step.
        b.preStepVelocity = Vector3();
    } else {
        markAwake(b);
    }
    if (!b.inWorld) return;
    pairWithStill(*b.body, !resting);
    joinDynamics(b, !(resting && b.solids.empty()));
    for (ColliderRec* c : b.triggers) {
        c->tag.resting = resting;
        if (!c->inWorld) continue;
        c->object->forceActivationState(resting ? ISLAND_SLEEPING : ACTIVE_TAG);
        pairWithStill(*c->object, !resting);
    }
}

void WorldImpl::joinDynamics(BodyRec& b, bool join) {
    if (b.inDynamics == join) return;
    btRigidBody& rb = *b.body;
    if (join) {
        world_->addRigidBody(&rb);
        // addRigidBody sets world gravity on bodies that take it.
        if (!b.owner->useGravity()) rb.setGravity(btVector3(0, 0, 0));
    } else {
        world_->removeRigidBody(&rb);
    }
    b.inDynamics = join;
}

void WorldImpl::rejoinDynamics(BodyRec& b) {
    if (!b.inDynamics) return;
    joinDynamics(b, false);
    joinDynamics(b, true);
}

void WorldImpl::wakeBody(BodyRec& b) {
    if (!b.inWorld) {
        b.sleepRequested = false;
        return;
    }
    // An awake body keeps its sleep timer: a force that does not move it (a
    // parked car's tyres holding it on a slope) must not keep it awake for
    // ever. The library restarts the timer itself once the body moves.
    if (!b.resting && b.body->getActivationState() != ISLAND_SLEEPING) return;
    setResting(b, false);
    // Forced: the library leaves a kinematic body's state alone otherwise.
    b.body->activate(true);
}

void WorldImpl::sleepBody(BodyRec& b) {
    if (!b.inWorld) {
        b.sleepRequested = true;
        return;
    }
    btRigidBody& rb = *b.body;
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
    rb.forceActivationState(ISLAND_SLEEPING);
    setResting(b, true);
}

void WorldImpl::placeBodyTriggers(BodyRec& b) {
    const btTransform& f = b.body->getWorldTransform();
    for (ColliderRec* c : b.triggers) {
        if (!c->inWorld) continue;
        c->object->setWorldTransform(f * c->localInBody);
        world_->updateSingleAabb(c->object.get());
    }
}

void WorldImpl::refilterAll() {
    // Pairs are filtered when they form, so a new matrix needs fresh pairs.
    for (BodyRec* b : bodies_)
        if (b->inWorld) rejoinDynamics(*b);
    for (ColliderRec* c : colliders_) {
        if (!c->inWorld) continue;
        eraseFromBroadphase(*c->object);
        insertIntoBroadphase(*c->object);
    }
}

}  // namespace engine::physics_detail
