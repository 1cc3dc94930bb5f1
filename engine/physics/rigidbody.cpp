/*
 * Keeps a body's settings in the component and mirrors them into a BodyRec, the record the physics
 * world works on. While the body is in the world, reads and writes of motion go to the Bullet
 * body; otherwise they use the stored members, which onEnable() and onDisable() carry across.
 * Changes that alter the body's structure follow one order: mark it with bodyChanged(), call
 * flush() to bring the world up to date, then touch rec_->body. Bullet places a body at its centre
 * of mass, so poses are converted between that point and the object's origin.
 */
#include "engine/physics/rigidbody.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/internal/bullet_convert.h"
#include "engine/physics/internal/world_impl.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"

namespace engine {

using physics_detail::BodyRec;
using physics_detail::finite;
using physics_detail::fromBt;
using physics_detail::toBt;
using physics_detail::WorldImpl;

namespace {

bool checkFinite(float v, const char* what) {
    if (std::isfinite(v)) return true;
    Log::error(std::string("Rigidbody: ") + what + " is not finite; ignored");
    return false;
}

bool checkFinite(Vector3 v, const char* what) {
    if (finite(v)) return true;
    Log::error(std::string("Rigidbody: ") + what + " is not finite; ignored");
    return false;
}

}  // namespace

// The component owns the record for its whole life, while the world only borrows it between
// addBody() and removeBody(). The settings are published at once so the record is filled in before
// any world sees it.
Rigidbody::Rigidbody() : rec_(new BodyRec()) {
    rec_->owner = this;
    publishSettings();
}

// The copy gets a record of its own and starts outside any world. The centre of mass is read
// through the getter, which flushes the source's world first and so picks up a value computed from
// its shapes. The stored velocities are not copied here.
Rigidbody::Rigidbody(const Rigidbody& other)
    : ComponentOf<Rigidbody>(other), mass_(other.mass_), drag_(other.drag_), angularDrag_(other.angularDrag_),
      useGravity_(other.useGravity_), isKinematic_(other.isKinematic_), constraints_(other.constraints_),
      interpolation_(other.interpolation_), collisionDetection_(other.collisionDetection_),
      solverIterations_(other.solverIterations_), solverVelocityIterations_(other.solverVelocityIterations_),
      maxAngularVelocity_(other.maxAngularVelocity_), maxDepenetrationVelocity_(other.maxDepenetrationVelocity_),
      sleepThreshold_(other.sleepThreshold_), centerOfMass_(other.centerOfMass()),
      centerOfMassSet_(other.centerOfMassSet_), rec_(new BodyRec()) {
    rec_->owner = this;
    rec_->centerOfMass = centerOfMass_;
    rec_->centerOfMassSet = centerOfMassSet_;
    publishSettings();
}

// The world must let go of the record before it is deleted, or it would hold a dangling pointer.
Rigidbody::~Rigidbody() {
    if (rec_->world) rec_->world->removeBody(rec_, true);
    delete rec_;
}

void Rigidbody::onEnable() {
    rec_->centerOfMass = centerOfMass_;
    rec_->centerOfMassSet = centerOfMassSet_;
    WorldImpl::instance().addBody(rec_);
    // flush() comes before the velocities because they are written straight to the Bullet body,
    // which has to be up to date first.
    rec_->world->flush();
    rec_->body->setLinearVelocity(toBt(velocity_));
    rec_->body->setAngularVelocity(toBt(angularVelocity_));
}

// Must read the body before removeBody().
void Rigidbody::onDisable() {
    if (!rec_->world) return;
    // Keep what the body was doing, for a later enable.
    velocity_ = fromBt(rec_->body->getLinearVelocity());
    angularVelocity_ = fromBt(rec_->body->getAngularVelocity());
    // Keeps centerOfMass() answering with the last known value while disabled; onEnable() hands it
    // back to the record.
    centerOfMass_ = rec_->centerOfMass;
    rec_->world->removeBody(rec_);
}

// The values are matched to the fields by position, so the order here must follow the declaration
// of settings. Swapping two of the floats would still compile.
void Rigidbody::publishSettings() {
    rec_->settings = {mass_, drag_, angularDrag_, maxAngularVelocity_, constraints_, isKinematic_};
}

// Outside the world only the record is updated.
void Rigidbody::applySettings() {
    publishSettings();
    if (rec_->world && rec_->inWorld) rec_->world->applyBodySettings(*rec_);
}

void Rigidbody::setMass(float mass) {
    if (!checkFinite(mass, "mass")) return;
    // Bullet treats zero mass as a static body, so a mass of zero or less becomes 1e-7 and the
    // body stays dynamic.
    mass_ = std::max(mass, 1e-7f);
    applySettings();
}

void Rigidbody::setDrag(float drag) {
    if (!checkFinite(drag, "drag")) return;
    drag_ = std::max(drag, 0.0f);
    applySettings();
}

void Rigidbody::setAngularDrag(float drag) {
    if (!checkFinite(drag, "angularDrag")) return;
    angularDrag_ = std::max(drag, 0.0f);
    applySettings();
}

void Rigidbody::setUseGravity(bool use) {
    useGravity_ = use;
    applySettings();
}

// The new flag is published before the flush, so the rebuild sees it. The colliders are marked as
// well as the body, and the early return spares that work when nothing changes.
void Rigidbody::setIsKinematic(bool kinematic) {
    if (kinematic == isKinematic_) return;
    isKinematic_ = kinematic;
    publishSettings();
    // Static and moving bodies live in different parts of the library world.
    if (rec_->world) {
        rec_->world->bodyChanged(rec_);
        for (auto* c : rec_->colliders) rec_->world->colliderChanged(c);
        rec_->world->flush();
    }
}

void Rigidbody::setConstraints(int constraints) {
    // Drops bits that are not constraint flags: 127 becomes 126, since bit 0 is unused.
    constraints_ = constraints & FreezeAll;
    applySettings();
}

// Touches only the three rotation bits, worth 112 together: from FreezePositionX (2) it goes to
// 114 and back to 2.
void Rigidbody::setFreezeRotation(bool freeze) {
    setConstraints(freeze ? (constraints_ | FreezeRotation) : (constraints_ & ~FreezeRotation));
}

void Rigidbody::setCollisionDetectionMode(CollisionDetectionMode mode) {
    collisionDetection_ = mode;
    applySettings();
}

// Stores and publishes the limit but does not slow a body already spinning faster;
// setAngularVelocity() applies it to values set later.
void Rigidbody::setMaxAngularVelocity(float v) {
    if (!checkFinite(v, "maxAngularVelocity")) return;
    maxAngularVelocity_ = std::max(v, 0.0f);
    publishSettings();
}

void Rigidbody::setMaxDepenetrationVelocity(float v) {
    if (!checkFinite(v, "maxDepenetrationVelocity")) return;
    maxDepenetrationVelocity_ = std::max(v, 0.0f);
}

void Rigidbody::setSleepThreshold(float threshold) {
    if (!checkFinite(threshold, "sleepThreshold")) return;
    sleepThreshold_ = std::max(threshold, 0.0f);
    applySettings();
}

// A read that may do work: pending collider changes can move the centre, so they are flushed
// first.
Vector3 Rigidbody::centerOfMass() const {
    if (rec_->world) {
        rec_->world->flush();
        return rec_->centerOfMass;
    }
    return centerOfMass_;
}

// Outside a world the value waits in centerOfMass_ until onEnable() passes it on. Inside one,
// pending changes are flushed before the comparison, so the new value is checked against the
// current centre and an equal one skips the rebuild.
void Rigidbody::setCenterOfMass(Vector3 local) {
    if (!checkFinite(local, "centerOfMass")) return;
    centerOfMass_ = local;
    centerOfMassSet_ = true;
    rec_->centerOfMassSet = true;
    if (!rec_->world) return;
    rec_->world->flush();
    if (local.x == rec_->centerOfMass.x && local.y == rec_->centerOfMass.y && local.z == rec_->centerOfMass.z) return;
    rec_->centerOfMass = local;
    // Only the mass frame moves; the object stays put and keeps its motion.
    btVector3 v = rec_->body->getLinearVelocity();
    // Both velocities are saved before the rebuild and written back after it.
    btVector3 w = rec_->body->getAngularVelocity();
    rec_->world->bodyChanged(rec_);
    rec_->world->flush();
    rec_->body->setLinearVelocity(v);
    rec_->body->setAngularVelocity(w);
}

// With the flag cleared, the flush works out the centre again and the result is copied back.
// Outside a world the old value stays stored, but no longer marked as set by hand.
void Rigidbody::resetCenterOfMass() {
    centerOfMassSet_ = false;
    rec_->centerOfMassSet = false;
    if (rec_->world) {
        rec_->world->bodyChanged(rec_);
        rec_->world->flush();
        centerOfMass_ = rec_->centerOfMass;
    }
}

// The Bullet body's origin is the centre of mass itself, so no offset is needed while it is in the
// world.
Vector3 Rigidbody::worldCenterOfMass() const {
    if (rec_->world && rec_->inWorld) return fromBt(rec_->body->getWorldTransform().getOrigin());
    return transform()->transformPoint(centerOfMass());
}

// The record holds inertia per unit of mass: 0.4 on an axis with a mass of 10 gives 4.
Vector3 Rigidbody::inertiaTensor() const {
    if (rec_->world) rec_->world->flush();
    return rec_->inertia * mass_;
}

Vector3 Rigidbody::velocity() const {
    if (rec_->world && rec_->inWorld) return fromBt(rec_->body->getLinearVelocity());
    return velocity_;
}

// The value is always stored, but a kinematic body in the world does not receive it. Zero velocity
// does not wake a sleeping body.
void Rigidbody::setVelocity(Vector3 v) {
    if (!checkFinite(v, "velocity")) return;
    velocity_ = v;
    if (rec_->world && rec_->inWorld && !isKinematic_) {
        rec_->body->setLinearVelocity(toBt(v));
        if (v.sqrMagnitude() > 0.0f) rec_->world->wakeBody(*rec_);
    }
}

Vector3 Rigidbody::angularVelocity() const {
    if (rec_->world && rec_->inWorld) return fromBt(rec_->body->getAngularVelocity());
    return angularVelocity_;
}

void Rigidbody::setAngularVelocity(Vector3 w) {
    if (!checkFinite(w, "angularVelocity")) return;
    float m = w.magnitude();
    // Scales the whole vector, which keeps the axis: with a limit of 7, (0, 14, 0) is multiplied
    // by 0.5 and becomes (0, 7, 0).
    if (m > maxAngularVelocity_ && m > 0.0f) w *= maxAngularVelocity_ / m;
    angularVelocity_ = w;
    if (rec_->world && rec_->inWorld && !isKinematic_) {
        rec_->body->setAngularVelocity(toBt(w));
        if (w.sqrMagnitude() > 0.0f) rec_->world->wakeBody(*rec_);
    }
}

// Adds the spin's share, w x r, with r measured from the centre of mass. For v = (1, 0, 0), w =
// (0, 2, 0) and r = (3, 0, 0) the result is (1, 0, -6). A non-finite point gives zero.
Vector3 Rigidbody::getPointVelocity(Vector3 worldPoint) const {
    if (!finite(worldPoint)) return Vector3();
    Vector3 v = velocity();
    Vector3 w = angularVelocity();
    return v + Vector3::cross(w, worldPoint - worldCenterOfMass());
}

Vector3 Rigidbody::getRelativePointVelocity(Vector3 localPoint) const {
    return getPointVelocity(transform()->transformPoint(localPoint));
}

Vector3 Rigidbody::position() const {
    if (rec_->world && rec_->inWorld) {
        const btTransform& t = rec_->body->getWorldTransform();
        Quaternion q = fromBt(t.getRotation());
        // Steps back from the centre of mass to the object's origin. With the centre at (0, -0.5,
        // 0), no rotation and the body at height 1.5, the object is at height 2.
        return fromBt(t.getOrigin()) - q * rec_->centerOfMass;
    }
    return transform()->position();
}

Quaternion Rigidbody::rotation() const {
    if (rec_->world && rec_->inWorld) return fromBt(rec_->body->getWorldTransform().getRotation());
    return transform()->rotation();
}

// The transform moves first, then the body is teleported, so the two agree without waiting for a
// step.
void Rigidbody::setPosition(Vector3 p) {
    if (!checkFinite(p, "position")) return;
    transform()->setPosition(p);
    if (rec_->world) {
        rec_->world->flush();
        rec_->world->teleportBody(*rec_);
    }
}

void Rigidbody::setRotation(Quaternion q) {
    if (!finite(q)) {
        Log::error("Rigidbody: rotation is not finite; ignored");
        return;
    }
    // Callers may pass a quaternion that is not of unit length.
    transform()->setRotation(Quaternion::normalize(q));
    if (rec_->world) {
        rec_->world->flush();
        rec_->world->teleportBody(*rec_);
    }
}

// Only a kinematic body in a world gets a target; otherwise this is a plain teleport.
void Rigidbody::movePosition(Vector3 p) {
    if (!checkFinite(p, "movePosition target")) return;
    if (!isKinematic_ || !rec_->world) {
        setPosition(p);
        return;
    }
    // One flag covers both halves of the target, so the half not given is filled with the current
    // pose. If moveRotation() has already set a target, its rotation is kept.
    if (!rec_->hasKinematicTarget) rec_->kinematicRotation = rotation();
    rec_->kinematicPosition = p;
    rec_->hasKinematicTarget = true;
    rec_->world->noteMoved(*rec_);
}

void Rigidbody::moveRotation(Quaternion q) {
    if (!finite(q)) {
        Log::error("Rigidbody: moveRotation target is not finite; ignored");
        return;
    }
    if (!isKinematic_ || !rec_->world) {
        setRotation(q);
        return;
    }
    // The mirror case: the current position fills in unless movePosition() has already chosen one.
    if (!rec_->hasKinematicTarget) rec_->kinematicPosition = position();
    rec_->kinematicRotation = Quaternion::normalize(q);
    rec_->hasKinematicTarget = true;
    rec_->world->noteMoved(*rec_);
}

void Rigidbody::addForce(Vector3 force, ForceMode mode) {
    if (!checkFinite(force, "force")) return;
    if (!rec_->world || isKinematic_) return;
    rec_->world->flush();
    // Tested after the flush, since bringing the world up to date may change whether the body is
    // in it.
    if (!rec_->inWorld) return;
    btRigidBody& rb = *rec_->body;
    btVector3 f = toBt(force);
    switch (mode) {
        case ForceMode::Force: rb.applyCentralForce(f); break;
        // Multiplying by the mass cancels Bullet's division by it: 2 m/s^2 on a mass of 4 is
        // applied as 8 newtons and yields 2 again.
        case ForceMode::Acceleration: rb.applyCentralForce(f * mass_); break;
        case ForceMode::Impulse: rb.applyCentralImpulse(f); break;
        case ForceMode::VelocityChange: rb.applyCentralImpulse(f * mass_); break;
    }
    // A zero force does not wake the body, so code that adds one every step still lets it sleep.
    if (force.sqrMagnitude() > 0.0f) rec_->world->wakeBody(*rec_);
}

// Only the rotation is applied, so the object's scale does not change the force.
void Rigidbody::addRelativeForce(Vector3 localForce, ForceMode mode) {
    if (!checkFinite(localForce, "force")) return;
    addForce(rotation() * localForce, mode);
}

void Rigidbody::addForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode) {
    if (!checkFinite(force, "force") || !checkFinite(worldPoint, "force position")) return;
    if (!rec_->world || isKinematic_) return;
    rec_->world->flush();
    if (!rec_->inWorld) return;
    btRigidBody& rb = *rec_->body;
    btVector3 f = toBt(force);
    // Bullet wants the arm from the centre of mass; a force whose line passes through that point
    // causes no spin.
    btVector3 rel = toBt(worldPoint) - rb.getWorldTransform().getOrigin();
    switch (mode) {
        case ForceMode::Force: rb.applyForce(f, rel); break;
        case ForceMode::Acceleration: rb.applyForce(f * mass_, rel); break;
        case ForceMode::Impulse: rb.applyImpulse(f, rel); break;
        case ForceMode::VelocityChange: rb.applyImpulse(f * mass_, rel); break;
    }
    if (force.sqrMagnitude() > 0.0f) rec_->world->wakeBody(*rec_);
}

void Rigidbody::addTorque(Vector3 torque, ForceMode mode) {
    if (!checkFinite(torque, "torque")) return;
    if (!rec_->world || isKinematic_) return;
    rec_->world->flush();
    if (!rec_->inWorld) return;
    btRigidBody& rb = *rec_->body;
    btVector3 t = toBt(torque);
    // Acceleration and velocity change ignore the inertia, as they ignore the mass for forces.
    btVector3 inertia = toBt(rec_->inertia * mass_);
    switch (mode) {
        case ForceMode::Force: rb.applyTorque(t); break;
        case ForceMode::Impulse: rb.applyTorqueImpulse(t); break;
        case ForceMode::Acceleration: {
            // The inertia is given along the body's own axes, so the torque is turned into them
            // (the transpose of a rotation is its inverse), scaled per axis and turned back. A
            // local (0, 5, 0) with inertia (1, 2, 3) becomes (0, 10, 0), which gives 5 rad/s^2.
            btVector3 local = rb.getWorldTransform().getBasis().transpose() * t;
            rb.applyTorque(rb.getWorldTransform().getBasis() * (local * inertia));
            break;
        }
        case ForceMode::VelocityChange: {
            // The same conversion, applied as an impulse so the spin changes at once.
            btVector3 local = rb.getWorldTransform().getBasis().transpose() * t;
            rb.applyTorqueImpulse(rb.getWorldTransform().getBasis() * (local * inertia));
            break;
        }
    }
    if (torque.sqrMagnitude() > 0.0f) rec_->world->wakeBody(*rec_);
}

void Rigidbody::addRelativeTorque(Vector3 localTorque, ForceMode mode) {
    if (!checkFinite(localTorque, "torque")) return;
    addTorque(rotation() * localTorque, mode);
}

void Rigidbody::sleep() {
    if (rec_->world) rec_->world->sleepBody(*rec_);
}

void Rigidbody::wakeUp() {
    if (rec_->world) rec_->world->wakeBody(*rec_);
}

// A body that Bullet has only marked as ready to sleep still counts as awake, and so does one
// outside the world.
bool Rigidbody::isSleeping() const {
    if (!rec_->world || !rec_->inWorld) return false;
    return rec_->body->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace engine
