// Contacts: material mixing as Bullet makes contact points, then the
// enter, stay and exit reports gathered after each step and delivered in
// phase 3c.

#include "engine/physics/internal/world_internal.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>

#include <algorithm>
#include <deque>
#include <iterator>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/scene/detail/scene_registry.h"
#include "engine/scene/game_object.h"

namespace engine::physics_detail {

namespace {

uint64_t pairKey(uint32_t a, uint32_t b) { return (static_cast<uint64_t>(a) << 32) | b; }

const PhysicMaterial& materialOf(const ColliderRec* c) {
    static const PhysicMaterial kDefault;
    return c && c->material ? *c->material : kDefault;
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
    thread_local size_t depth = 0;
    if (pool.size() <= depth) pool.resize(depth + 1);
    std::vector<Handle<Component>>& targets = pool[depth];
    targets.clear();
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
    --depth;
    pool[depth].clear();
}

}  // namespace

ColliderRec* resolveWrapper(const btCollisionObjectWrapper* w) {
    const btCollisionObjectWrapper* top = w;
    for (const btCollisionObjectWrapper* p = w; p; p = p->m_parent) {
        if (void* u = p->getCollisionShape()->getUserPointer()) return static_cast<ColliderRec*>(u);
        top = p;
    }
    ObjectTag* t = tagOf(top->getCollisionObject());
    if (!t) return nullptr;
    if (t->kind == ObjectTag::Standalone) return t->collider;
    return childCollider(t->body, -1);
}

bool onContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0, int index0,
                    const btCollisionObjectWrapper* w1, int part1, int index1) {
    const PhysicMaterial& m0 = materialOf(resolveWrapper(w0));
    const PhysicMaterial& m1 = materialOf(resolveWrapper(w1));
    cp.m_combinedFriction =
        PhysicMaterial::combine(m0.dynamicFriction, m0.frictionCombine, m1.dynamicFriction, m1.frictionCombine);
    cp.m_combinedRestitution =
        PhysicMaterial::combine(m0.bounciness, m0.bounceCombine, m1.bounciness, m1.bounceCombine);
    // Smooths bumps at the inner edges of static triangle meshes.
    if (w1->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE &&
        w1->getCollisionObject()->getCollisionShape()->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE) {
        btAdjustInternalEdgeContacts(cp, w1, w0, part1, index1);
    } else if (w0->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE &&
               w0->getCollisionObject()->getCollisionShape()->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE) {
        btAdjustInternalEdgeContacts(cp, w0, w1, part0, index0);
    }
    return true;
}

// --- contacts ---------------------------------------------------------------------

void WorldImpl::gatherContacts() {
    points_.clear();
    contactsPending_ = true;
    if (dispatcher_->getNumManifolds() == 0) return;
    thread_local std::vector<BodyRec*> woken;
    woken.clear();
    int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        int count = m->getNumContacts();
        if (count == 0) continue;
        ObjectTag* t0 = tagOf(m->getBody0());
        ObjectTag* t1 = tagOf(m->getBody1());
        if (!t0 || !t1) continue;
        const bool active0 = m->getBody0()->isActive(), active1 = m->getBody1()->isActive();
        // The step woke a body at rest through this contact (its island met
        // something awake): it goes back on the per-step lists.
        if (t0->kind == ObjectTag::Body && t0->resting && active0) woken.push_back(t0->body);
        if (t1->kind == ObjectTag::Body && t1->resting && active1) woken.push_back(t1->body);
        // Two sides asleep report nothing: the pair is held as it was (see
        // contactCallbacks) until one of them moves.
        if (!active0 && !active1) continue;
        for (int j = 0; j < count; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            ColliderRec* c0 = t0->kind == ObjectTag::Standalone ? t0->collider : childCollider(t0->body, pt.m_index0);
            ColliderRec* c1 = t1->kind == ObjectTag::Standalone ? t1->collider : childCollider(t1->body, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            bool trigger = c0->trigger || c1->trigger;
            if (pt.getDistance() > (trigger ? 0.0f : kContactOffset)) continue;
            PointEntry e;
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
    // By pair, keeping the library's order within a pair: the keys and
    // positions are sorted, not the points themselves, and nothing is
    // allocated (a stable sort of the points asked for a buffer every step).
    thread_local std::vector<std::pair<uint64_t, uint32_t>> order;
    thread_local std::vector<PointEntry> sorted;
    order.resize(points_.size());
    for (size_t i = 0; i < points_.size(); ++i) order[i] = {points_[i].key, static_cast<uint32_t>(i)};
    std::sort(order.begin(), order.end());
    sorted.resize(points_.size());
    for (size_t i = 0; i < order.size(); ++i) sorted[i] = points_[order[i].second];
    points_.swap(sorted);
    for (BodyRec* b : woken) wakeBody(*b);
}

namespace {

enum class Phase { Enter, Stay, Exit };

bool alive(const ColliderRec* c, uint32_t id) {
    return c && c->world && c->id == id && c->owner && c->owner->gameObject() && !c->owner->isMarkedForDestroy();
}

// Both colliders of a report, held so that every delivery can check they
// are still there (and still in the world) before naming them.
struct ReportSubjects {
    Handle<Collider> self, other;
    GameObject* go = nullptr;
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
        auto check = [this] { return valid(); };
        deliver(go, callback, call, check);
        // The object may be gone now; its body's object is reached by handle.
        if (GameObject* b = bodyGo.get(); b && valid()) deliver(b, callback, call, check);
    }
};

void sendTrigger(Phase phase, ColliderRec* self, ColliderRec* other) {
    Collider* otherCollider = other->owner;
    auto call = [&](Component& comp) {
        switch (phase) {
            case Phase::Enter: comp.onTriggerEnter(otherCollider); break;
            case Phase::Stay: comp.onTriggerStay(otherCollider); break;
            case Phase::Exit: comp.onTriggerExit(otherCollider); break;
        }
    };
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

Vector3 velocityOf(const ColliderRec* c) {
    return c->body && c->body->inWorld ? c->body->preStepVelocity : Vector3();
}

// Scenery, or on a body at rest: nothing about it changes until it moves.
bool still(const ColliderRec* c) { return !c->body || c->body->resting; }

}  // namespace

void WorldImpl::contactCallbacks() {
    if (!contactsPending_) return;
    contactsPending_ = false;
    if (points_.empty() && previousPairs_.empty()) {
        wheelContactCallbacks();
        return;
    }
    pairs_.clear();
    thread_local std::vector<size_t> groupStart;
    groupStart.clear();
    for (size_t i = 0; i < points_.size(); ++i) {
        if (i == 0 || points_[i].key != points_[i - 1].key) {
            const PointEntry& e = points_[i];
            pairs_.push_back({e.key, static_cast<uint32_t>(e.key >> 32), static_cast<uint32_t>(e.key), e.trigger});
            groupStart.push_back(i);
        }
    }
    groupStart.push_back(points_.size());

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
            c.relativeVelocity = velocityOf(other) - velocityOf(self);
            c.impulse = Vector3();
            c.contacts.clear();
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
                    c.impulse += cp.normal * e.impulse;
                }
            }
            sendCollision(phase, self, other, c);
        }
    };

    // Both lists are sorted by key: walk them together.
    exits_.clear();
    held_.clear();
    size_t i = 0, j = 0;
    while (i < pairs_.size() || j < previousPairs_.size()) {
        if (j >= previousPairs_.size() || (i < pairs_.size() && pairs_[i].key < previousPairs_[j].key)) {
            sendPair(Phase::Enter, pairs_[i], i);
            ++i;
        } else if (i >= pairs_.size() || previousPairs_[j].key < pairs_[i].key) {
            // Gone only because neither side is awake (one went to rest):
            // still touching as far as anyone knows. Held without reports;
            // it stays, or exits, once a side moves again.
            const PairState& p = previousPairs_[j];
            ColliderRec* a = colliderById(p.a);
            ColliderRec* b = colliderById(p.b);
            if (alive(a, p.a) && alive(b, p.b) && still(a) && still(b)) held_.push_back(p);
            else exits_.push_back(p);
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
    for (const PairState& p : exits_) sendPair(Phase::Exit, p, 0);
    if (held_.empty()) {
        std::swap(previousPairs_, pairs_);
    } else {
        previousPairs_.clear();
        std::merge(pairs_.begin(), pairs_.end(), held_.begin(), held_.end(), std::back_inserter(previousPairs_),
                   [](const PairState& a, const PairState& b) { return a.key < b.key; });
    }
    wheelContactCallbacks();
}

// --- wheel contacts -------------------------------------------------------------------

namespace {

// The ground's side of a wheel report: its collider held so every delivery
// can check it is still there and in the world.
struct WheelReportSubjects {
    Handle<Collider> self;
    GameObject* go = nullptr;
    Handle<GameObject> bodyGo;
    explicit WheelReportSubjects(ColliderRec* s)
        : self(s->owner), go(s->owner->gameObject()),
          bodyGo(s->body && s->body->owner->gameObject() != go ? s->body->owner->gameObject() : nullptr) {}
    bool valid() const {
        const Collider* s = self.get();
        return s && !s->isMarkedForDestroy() && s->record()->world;
    }
    void send(Phase phase, const Collision& collision) const {
        auto call = [&](Component& comp) {
            switch (phase) {
                case Phase::Enter: comp.onCollisionEnter(collision); break;
                case Phase::Stay: comp.onCollisionStay(collision); break;
                case Phase::Exit: comp.onCollisionExit(collision); break;
            }
        };
        static const char* const kNames[] = {"onCollisionEnter", "onCollisionStay", "onCollisionExit"};
        auto check = [this] { return valid(); };
        deliver(go, kNames[static_cast<int>(phase)], call, check);
        if (GameObject* b = bodyGo.get(); b && valid()) deliver(b, kNames[static_cast<int>(phase)], call, check);
    }
};

}  // namespace

void WorldImpl::wheelContactCallbacks() {
    wheelContacts_.clear();
    for (WheelRec* w : wheels_) {
        if (!w->grounded || w->hitColliderId == 0 || !w->owner) continue;
        // The ground through the wheel's handle: no lookup for the city's
        // roads, which almost never listen.
        Collider* groundCollider = w->ground.get();
        if (!groundCollider || !groundCollider->reportsWheelContacts()) continue;
        ColliderRec* ground = groundCollider->record();
        if (ground->world != this || ground->id != w->hitColliderId) continue;
        const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(w->owner->instanceId())) << 32) | ground->id;
        Vector3 point, forward, sideways;
        wheelContactNow(*w, point, forward, sideways);
        // A parked car's wheels stand where they stood: held without reports.
        const bool held = w->body && w->body->resting;
        wheelContacts_.push_back({key, ground->id, Handle<WheelCollider>(w->owner),
                                  Handle<Rigidbody>(w->body ? w->body->owner : nullptr), point, w->hitNormal,
                                  held ? Vector3() : w->hitVelocity, held});
    }
    if (wheelContacts_.empty() && previousWheelContacts_.empty()) return;
    std::sort(wheelContacts_.begin(), wheelContacts_.end(),
              [](const WheelContact& a, const WheelContact& b) { return a.key < b.key; });

    thread_local Collision scratch;
    auto send = [&](Phase phase, const WheelContact& w) {
        ColliderRec* ground = colliderById(w.colliderId);
        if (!alive(ground, w.colliderId)) return;
        Collision& c = scratch;
        c.collider = nullptr;
        c.rigidbody = w.body.get();
        c.relativeVelocity = w.velocity;
        c.impulse = Vector3();
        c.contacts.clear();
        if (phase != Phase::Exit) {
            ContactPoint cp;
            cp.point = w.point;
            cp.normal = -w.normal;  // towards the ground, this side of the report
            cp.thisCollider = ground->owner;
            cp.otherWheel = w.wheel.get();
            c.contacts.push_back(cp);
        }
        WheelReportSubjects(ground).send(phase, c);
    };
    // Both lists sorted by key: walk them together.
    size_t i = 0, j = 0;
    while (i < wheelContacts_.size() || j < previousWheelContacts_.size()) {
        if (j >= previousWheelContacts_.size() ||
            (i < wheelContacts_.size() && wheelContacts_[i].key < previousWheelContacts_[j].key)) {
            send(Phase::Enter, wheelContacts_[i++]);
        } else if (i >= wheelContacts_.size() || previousWheelContacts_[j].key < wheelContacts_[i].key) {
            send(Phase::Exit, previousWheelContacts_[j++]);
        } else {
            if (!wheelContacts_[i].held) send(Phase::Stay, wheelContacts_[i]);
            ++i;
            ++j;
        }
    }
    std::swap(previousWheelContacts_, wheelContacts_);
}

}  // namespace engine::physics_detail
