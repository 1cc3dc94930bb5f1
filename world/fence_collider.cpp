#include "world/fence_collider.h"

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/transform.h"

bool FenceCollider::pendingHit = false;

namespace {

// A knocked-over picket's weight; enough to tumble, not enough to stop a car.
constexpr float kFenceMass = 40.0f;
// Solver passes of a hidden fence: it only has to exist.
constexpr int kHiddenSolverIterations = 2;

}  // namespace

engine::Rigidbody* FenceCollider::body() {
    if (!_myBody) _myBody = getComponent<engine::Rigidbody>();
    return _myBody.get();
}

engine::BoxCollider* FenceCollider::coll() {
    if (!_coll) _coll = getComponent<engine::BoxCollider>();
    return _coll.get();
}

void FenceCollider::start() {
    pendingHit = false;
    CObject::start();
    if (m_alwaysEnabled) return;
    showMesh(false, false);
    engine::Rigidbody* b = body();
    engine::BoxCollider* c = coll();
    if (b && c) {
        c->setIsTrigger(true);
        b->setIsKinematic(true);
    }
}

void FenceCollider::stateChanged(bool currVal) {
    // The object stays active: only its renderer (through showMesh) and its
    // physics change.
    engine::Rigidbody* b = body();
    engine::BoxCollider* c = coll();
    if (!b || !c) return;
    if (bumbled) {
        b->setIsKinematic(false);
        c->setIsTrigger(false);
        b->setConstraints(engine::RigidbodyConstraintsNone);
    } else if (currVal) {
        b->setIsKinematic(false);
        c->setIsTrigger(false);
        b->setConstraints(engine::FreezeAll);
        b->sleep();
    } else {
        b->setIsKinematic(true);
        c->setIsTrigger(true);
        b->setConstraints(engine::FreezeAll);
        b->sleep();
        b->setSolverIterations(kHiddenSolverIterations);
        b->setSolverVelocityIterations(kHiddenSolverIterations);
    }
    b->setInterpolation(currVal ? engine::RigidbodyInterpolation::Interpolate : engine::RigidbodyInterpolation::None);
}

void FenceCollider::knockOver() {
    bumbled = true;
    engine::Rigidbody* b = body();
    if (!b) {
        b = gameObject()->addComponent<engine::Rigidbody>();
        b->setMass(kFenceMass);
        _myBody = b;
    }
    if (engine::BoxCollider* c = coll()) {
        b->setIsKinematic(false);
        c->setIsTrigger(false);
        b->setConstraints(engine::RigidbodyConstraintsNone);
        b->wakeUp();
    }
}

void FenceCollider::onCollisionEnter(const engine::Collision& collision) {
    if (!enabled() || bumbled) return;
    // The hitter's body as the collision reports it: a car's box sits on a
    // child of the car, which has no body of its own.
    engine::Rigidbody* hitter = collision.rigidbody;
    if (!hitter) return;
    const float sqr = collision.relativeVelocity.sqrMagnitude();
    if (!(sqr > sqrVel)) {
        engine::Log::log("try fuckin harder " + engine::toString(sqr) + " VS " + engine::toString(sqrVel));
        return;
    }
    pendingHit = true;
    knockOver();
    if (hitter->isKinematic()) return;
    // The solver has already met the standing fence as a frozen body this
    // step; the hitter goes on as it came in (the fence's own velocity was
    // zero), and a tree takes half of that away.
    const engine::Vector3 incoming = collision.relativeVelocity;
    hitter->setVelocity(isTree ? incoming * 0.5f : incoming);
}

void FenceCollider::strike() {
    if (!enabled() || bumbled) return;
    knockOver();
}

void FenceCollider::RestoreMe() {
    engine::Transform* t = _thisTransform.get();
    // A standing fence is where it was placed and in the state its cell gave
    // it. Restoring it as well would move every fence of the city in the
    // garage's first frame (its renderer, its body) for nothing.
    if (!t || !bumbled) return;
    t->setPosition(_startPos);
    t->setLocalEulerAngles(_startRotation);
    engine::Rigidbody* b = body();
    engine::BoxCollider* c = coll();
    if (b && c) {
        b->setIsKinematic(false);
        c->setIsTrigger(true);
        b->setConstraints(engine::FreezeAll);
        b->setVelocity(engine::Vector3::zero);
        b->setAngularVelocity(engine::Vector3::zero);
    }
    bumbled = false;
}

engine::Vector3 FenceCollider::worldPivotLeft() const { return transform()->transformPoint(zpivotLeft); }
void FenceCollider::setWorldPivotLeft(engine::Vector3 p) { zpivotLeft = transform()->inverseTransformPoint(p); }
engine::Vector3 FenceCollider::worldPivotRight() const { return transform()->transformPoint(zpivotRight); }
void FenceCollider::setWorldPivotRight(engine::Vector3 p) { zpivotRight = transform()->inverseTransformPoint(p); }

engine::Rigidbody* FenceCollider::findRigidParent(engine::Transform* t) {
    engine::Rigidbody* own = body();
    while (t) {
        engine::Rigidbody* b = t->gameObject()->getComponent<engine::Rigidbody>();
        if (b != own) return b;
        t = t->parent();
    }
    return nullptr;
}
