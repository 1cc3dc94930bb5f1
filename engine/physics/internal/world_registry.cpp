// The world itself and registration: records join and leave the world here,
// and are only marked for the next flush.

#include "engine/physics/internal/world_internal.h"

#include <algorithm>

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace engine::physics_detail {

namespace {

// Decides which pairs the broadphase keeps: never two parts of one body, only
// layers the matrix lets meet, and only pairs where something can react (a
// moving body, or a trigger with a body on either side). Nothing at rest
// pairs with static scenery or with anything else at rest: neither side can
// move the other, and a city's verges of hidden fences would otherwise keep
// thousands of pairs in every step. Waking gives such an object its pairs
// back (pairWithStill).
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        ObjectTag* a = tagOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        ObjectTag* b = tagOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (!a || !b) return true;
        if (a->body && a->body == b->body) return false;
        if ((a->resting && (b->resting || isScenery(*b))) || (b->resting && isScenery(*a))) return false;
        if (a->kind == ObjectTag::Body && a->body->solids.empty()) return false;
        if (b->kind == ObjectTag::Body && b->body->solids.empty()) return false;
        if (!((layerCollisionBits(a->layer) >> b->layer) & 1u)) return false;
        if (a->trigger || b->trigger) return a->body != nullptr || b->body != nullptr;
        return a->dynamic || b->dynamic;
    }
};

}  // namespace

WorldImpl& WorldImpl::instance() {
    // Never destroyed: components may outlive any owner we could give it.
    static WorldImpl* world = new WorldImpl();
    return *world;
}

WorldImpl::WorldImpl() { createLibrary(); }

void WorldImpl::createLibrary() {
    // The library's objects go in the reverse order of their making.
    world_.reset();
    solver_.reset();
    broadphase_.reset();
    dispatcher_.reset();
    config_.reset();
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    auto broadphase = std::make_unique<btDbvtBroadphase>();
    // The tree of things that do not move (scenery, what is at rest) is not
    // reworked a share of its size every step (one node a step is plenty);
    // it is rebalanced whole once a scene's shapes are built (buildPendingShapes).
    broadphase->m_fupdates = 0;
    broadphase_ = std::move(broadphase);
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       config_.get());
    filter_ = std::make_unique<PairFilter>();
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    world_->setForceUpdateAllAabbs(false);
    world_->getSolverInfo().m_numIterations = 10;
    emptyShape_ = std::make_unique<btEmptyShape>();
    gravity_ = Physics::gravity();
    world_->setGravity(toBt(gravity_));
    gContactAddedCallback = &onContactAdded;
}

void WorldImpl::restartIfEmpty() {
    if (!colliders_.empty() || !bodies_.empty() || !wheels_.empty()) return;
    // The library's pair tables, proxy counters and pools keep the shape the
    // last scene gave them, and the order it solves contacts in follows
    // them: a fresh library makes a new run step exactly as a first one.
    createLibrary();
    byId_.clear();
    pending_.clear();
    nextId_ = 1;
    dirty_ = false;
    matrixVersion_ = 0;
    points_.clear();
    pairs_.clear();
    previousPairs_.clear();
    exits_.clear();
    contactsPending_ = false;
    wheelContacts_.clear();
    previousWheelContacts_.clear();
}

// --- registration -----------------------------------------------------------------

void WorldImpl::addCollider(ColliderRec* c) {
    if (c->world == this) return;
    c->world = this;
    c->ownerObject = c->owner->gameObject();
    c->id = nextId_++;
    c->slot = colliders_.size();
    colliders_.push_back(c);
    byId_.emplace(c->id, c);
    c->needsAttach = true;
    c->needsShape = true;
    queue(c);
    watch(*c, c->owner->transform());
}

void WorldImpl::queue(ColliderRec* c) {
    dirty_ = true;
    if (c->queued) return;
    c->queued = true;
    pending_.push_back(c);
}

void WorldImpl::removeCollider(ColliderRec* c) {
    if (c->world != this) return;
    unwatch(*c);
    dropMoved(*c);
    if (c->body) detachFromBody(c);
    removeStandalone(c);
    // In constant time: a scene change removes thousands.
    colliders_[c->slot] = colliders_.back();
    colliders_[c->slot]->slot = c->slot;
    colliders_.pop_back();
    byId_.erase(c->id);
    if (c->queued) {
        pending_.erase(std::find(pending_.begin(), pending_.end(), c));
        c->queued = false;
    }
    c->world = nullptr;
    c->body = nullptr;
}

ColliderRec* WorldImpl::colliderById(uint32_t id) const {
    auto it = byId_.find(id);
    return it != byId_.end() ? it->second : nullptr;
}

void WorldImpl::addBody(BodyRec* b) {
    if (b->world == this) return;
    b->world = this;
    if (!b->body) {
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, emptyShape_.get());
        b->body = std::make_unique<btRigidBody>(info);
    }
    bodies_.push_back(b);
    b->needsShape = true;
    dirty_ = true;
    b->transform = b->owner->transform();
    watch(*b, b->transform);
    reattachUnder(b->owner);
}

void WorldImpl::removeBody(BodyRec* b, bool quiet) {
    if (b->world != this) return;
    joinDynamics(*b, false);
    b->inWorld = false;
    markResting(*b);
    b->resting = false;
    b->tag.resting = false;
    unwatch(*b);
    dropMoved(*b);
    for (ColliderRec* c : b->colliders) {
        c->body = nullptr;
        // A trigger riding the body stays in the world until the next flush
        // rebuilds it; its tag must not lead to a record about to be freed.
        c->tag.body = nullptr;
        c->tag.dynamic = false;
        c->tag.resting = false;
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
        w->needsAttach = true;
    }
    b->wheels.clear();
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
    watch(*w, w->owner->transform());
}

void WorldImpl::removeWheel(WheelRec* w) {
    if (w->world != this) return;
    unwatch(*w);
    if (w->body) {
        auto& list = w->body->wheels;
        list.erase(std::remove(list.begin(), list.end(), w), list.end());
        w->body->sprungForMass = -1.0f;
        if (w->body->inWorld) applyBodySettings(*w->body);
    }
    wheels_.erase(std::remove(wheels_.begin(), wheels_.end(), w), wheels_.end());
    w->world = nullptr;
    w->body = nullptr;
}

// --- change notices ------------------------------------------------------------------
// Called while a transform marks its subtree: take note, change nothing.

void ColliderRec::transformChanged(Transform&) {
    if (world) world->noteMoved(*this);
}

void BodyRec::transformChanged(Transform&) {
    if (world) world->noteMoved(*this);
}

void WheelRec::transformChanged(Transform&) {
    if (world) world->noteMoved(*this);
}

int physicsListenerGroup() {
    static const int group = Transform::newListenerGroup();
    return group;
}

void WorldImpl::watch(TransformWatch& w, Transform* t) {
    unwatch(w);
    if (!t) return;
    t->addChangeListener(&w, physicsListenerGroup());
    w.watched = t;
}

void WorldImpl::unwatch(TransformWatch& w) {
    // Gone with its object: the transform forgot its listeners itself.
    if (Transform* t = w.watched.get()) t->removeChangeListener(&w);
    w.watched.reset();
}

void WorldImpl::noteMoved(BodyRec& b) {
    if (b.movedSlot != SIZE_MAX) return;
    b.movedSlot = movedBodies_.size();
    movedBodies_.push_back(&b);
}

void WorldImpl::noteMoved(ColliderRec& c) {
    if (c.movedSlot != SIZE_MAX) return;
    c.movedSlot = movedColliders_.size();
    movedColliders_.push_back(&c);
}

void WorldImpl::noteMoved(WheelRec& w) {
    w.poseKnown = false;
    w.needsAttach = true;
    dirty_ = true;
}

void WorldImpl::refreshRayMasks() {
    for (WheelRec* w : wheels_) w->rayMask = layerCollisionBits(w->owner->gameObject()->layer());
}

void WorldImpl::dropMoved(BodyRec& b) {
    if (b.movedSlot == SIZE_MAX) return;
    movedBodies_[b.movedSlot] = movedBodies_.back();
    movedBodies_[b.movedSlot]->movedSlot = b.movedSlot;
    movedBodies_.pop_back();
    b.movedSlot = SIZE_MAX;
}

void WorldImpl::dropMoved(ColliderRec& c) {
    if (c.movedSlot == SIZE_MAX) return;
    movedColliders_[c.movedSlot] = movedColliders_.back();
    movedColliders_[c.movedSlot]->movedSlot = c.movedSlot;
    movedColliders_.pop_back();
    c.movedSlot = SIZE_MAX;
}

void WorldImpl::colliderChanged(ColliderRec* c) {
    c->needsShape = true;
    queue(c);
}

void WorldImpl::bodyChanged(BodyRec* b) {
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

}  // namespace engine::physics_detail
