/*
 * Keeps a wheel's settings in the component and mirrors them into a heap-allocated record shared
 * with the physics world, which reads the settings and leaves contact results there. Setters
 * refuse non-finite input, keeping the old value; accepted input is limited where a range applies,
 * stored, and then passed on to the record. Enabling registers the record with the world and
 * disabling withdraws it, while the record itself lives as long as the component. Queries combine
 * the record's contact results with the component's settings and transform.
 */
#include "engine/physics/wheel_collider.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/internal/bullet_convert.h"
#include "engine/physics/internal/world_impl.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace engine {

using physics_detail::WheelRec;
using physics_detail::WorldImpl;

namespace {
bool finiteCurve(const WheelFrictionCurve& c) {
    // One bad field rejects the entire curve, so a setter never stores part of one.
    return std::isfinite(c.extremumSlip) && std::isfinite(c.extremumValue) && std::isfinite(c.asymptoteSlip) &&
           std::isfinite(c.asymptoteValue) && std::isfinite(c.stiffness);
}
}  // namespace

// The record exists from construction on, so setters can write to it without a null check, even
// before the wheel is enabled.
WheelCollider::WheelCollider() : rec_(new WheelRec()) {
    rec_->owner = this;
    publish();
}

// Settings are copied, but the record must be new: with a shared pointer both destructors would
// delete it. Contact and spin state stay behind, and the copy joins the world through its own
// onEnable.
WheelCollider::WheelCollider(const WheelCollider& other)
    : ComponentOf<WheelCollider>(other), center_(other.center_), radius_(other.radius_), mass_(other.mass_),
      wheelDampingRate_(other.wheelDampingRate_), suspensionDistance_(other.suspensionDistance_),
      spring_(other.spring_), forceAppPointDistance_(other.forceAppPointDistance_),
      forwardFriction_(other.forwardFriction_), sidewaysFriction_(other.sidewaysFriction_),
      motorTorque_(other.motorTorque_), brakeTorque_(other.brakeTorque_), steerAngle_(other.steerAngle_),
      rec_(new WheelRec()) {
    rec_->owner = this;
    publish();
}

WheelCollider::~WheelCollider() {
    // Withdraw before the delete, or the world would be left with a pointer to freed memory.
    if (rec_->world) rec_->world->removeWheel(rec_);
    delete rec_;
}

void WheelCollider::onEnable() { WorldImpl::instance().addWheel(rec_); }

void WheelCollider::onDisable() {
    if (rec_->world) rec_->world->removeWheel(rec_);
    // getWorldPose tests this flag without testing the world, so clearing it makes a disabled
    // wheel hang at full suspension travel.
    rec_->grounded = false;
}

// The torques and the steer angle, set by the controllers every step, copy
// only themselves.
void WheelCollider::publish() {
    physics_detail::WheelSettings& s = rec_->settings;
    s.radius = radius_;
    s.suspensionDistance = suspensionDistance_;
    s.mass = mass_;
    s.dampingRate = wheelDampingRate_;
    s.forceAppPointDistance = forceAppPointDistance_;
    s.motorTorque = motorTorque_;
    s.brakeTorque = brakeTorque_;
    s.steerAngle = steerAngle_;
    s.spring = spring_;
    s.forwardFriction = forwardFriction_;
    s.sidewaysFriction = sidewaysFriction_;
}

bool WheelCollider::checked(float v, const char* what) {
    if (std::isfinite(v)) return true;
    Log::error(std::string("WheelCollider: ") + what + " is not finite; ignored");
    return false;
}

void WheelCollider::setCenter(Vector3 c) {
    if (!physics_detail::finite(c)) {
        Log::error("WheelCollider: center is not finite; ignored");
        return;
    }
    center_ = c;
    // The centre is not among the published settings; marking the pose unknown is how the record
    // learns of the change.
    rec_->poseKnown = false;
}

void WheelCollider::setRadius(float r) {
    if (checked(r, "radius")) {
        // The sign is dropped and zero is avoided: -0.4 becomes 0.4, and 0 becomes 0.001.
        radius_ = std::max(std::fabs(r), 1e-3f);
        publish();
    }
}

void WheelCollider::setMass(float m) {
    if (checked(m, "mass")) {
        // Unlike the radius, a negative mass is not mirrored: -5 becomes 0.0001.
        mass_ = std::max(m, 1e-4f);
        publish();
    }
}

void WheelCollider::setWheelDampingRate(float rate) {
    if (checked(rate, "wheelDampingRate")) {
        wheelDampingRate_ = std::max(rate, 0.0f);
        publish();
    }
}

void WheelCollider::setSuspensionDistance(float d) {
    if (checked(d, "suspensionDistance")) {
        // getWorldPose uses this as the upper bound of a clamp that starts at 0, so it must not be
        // negative.
        suspensionDistance_ = std::max(d, 0.0f);
        publish();
    }
}

void WheelCollider::setSuspensionSpring(const JointSpring& spring) {
    if (!std::isfinite(spring.spring) || !std::isfinite(spring.damper) || !std::isfinite(spring.targetPosition)) {
        Log::error("WheelCollider: suspensionSpring is not finite; ignored");
        return;
    }
    spring_.spring = std::max(spring.spring, 0.0f);
    spring_.damper = std::max(spring.damper, 0.0f);
    // A share of the travel, so 1.5 is stored as 1.
    spring_.targetPosition = mathf::clamp01(spring.targetPosition);
    publish();
}

void WheelCollider::setForceAppPointDistance(float d) {
    if (checked(d, "forceAppPointDistance")) {
        forceAppPointDistance_ = d;
        publish();
    }
}

void WheelCollider::setForwardFriction(const WheelFrictionCurve& curve) {
    if (!finiteCurve(curve)) {
        Log::error("WheelCollider: forwardFriction is not finite; ignored");
        return;
    }
    // Only finiteness is checked. An all-zero curve is accepted, and its zero stiffness makes
    // evaluate() return 0 for every slip.
    forwardFriction_ = curve;
    publish();
}

void WheelCollider::setSidewaysFriction(const WheelFrictionCurve& curve) {
    if (!finiteCurve(curve)) {
        Log::error("WheelCollider: sidewaysFriction is not finite; ignored");
        return;
    }
    sidewaysFriction_ = curve;
    publish();
}

void WheelCollider::setMotorTorque(float torque) {
    if (!checked(torque, "motorTorque")) return;
    motorTorque_ = torque;
    rec_->settings.motorTorque = torque;
    // A parked car comes back to life when a wheel is driven again.
    if (torque != 0.0f && rec_->world && rec_->body && rec_->body->resting) rec_->world->wakeBody(*rec_->body);
}

void WheelCollider::setBrakeTorque(float torque) {
    if (checked(torque, "brakeTorque")) {
        // A brake has no direction of its own; stepWheel applies it against the current spin.
        brakeTorque_ = std::max(torque, 0.0f);
        rec_->settings.brakeTorque = brakeTorque_;
    }
}

void WheelCollider::setSteerAngle(float degrees) {
    if (checked(degrees, "steerAngle")) {
        steerAngle_ = degrees;
        rec_->settings.steerAngle = degrees;
    }
}

void WheelCollider::configureVehicleSubsteps(float, int, int) {}

bool WheelCollider::isGrounded() const { return rec_->world && rec_->grounded; }

// From rad/s: 10 rad/s gives about 95.5 rpm.
float WheelCollider::rpm() const { return rec_->angularVelocity * 60.0f / (2.0f * mathf::PI); }

float WheelCollider::sprungMass() const { return rec_->sprungMass; }

bool WheelCollider::getGroundHit(WheelHit& hit) const {
    if (!rec_->world || !rec_->grounded) return false;
    rec_->world->wheelContactNow(*rec_, hit.point, hit.forwardDir, hit.sidewaysDir);
    hit.normal = rec_->hitNormal;
    hit.force = rec_->hitForce;
    hit.forwardSlip = rec_->forwardSlip;
    hit.sidewaysSlip = rec_->sidewaysSlip;
    // Still the collider the ray met, and still in the world: a ground
    // destroyed or taken out since reads as none.
    Collider* owner = rec_->ground.get();
    if (owner && (owner->record()->world != rec_->world || owner->record()->id != rec_->hitColliderId))
        owner = nullptr;
    // Re-pointed only on a change: most steps find the same ground.
    if (hit.collider.get() != owner) hit.collider = owner;
    // True even if the ground collider has gone, so callers must check hit.collider before using
    // it.
    return true;
}

void WheelCollider::getWorldPose(Vector3& position, Quaternion& rotation) const {
    Transform* t = transform();
    Vector3 top = t->transformPoint(center_);
    Rigidbody* rb = attachedRigidbody();
    // The suspension runs along the body's axis, so a wheel object tilted against its body does
    // not tilt the travel.
    Vector3 down = -(rb ? rb->transform()->up() : t->up());
    // The hub sits one radius above the ground. With radius 0.5 and travel 0.3, a hit at 0.6
    // lowers it by 0.1, a hit at 0.45 clamps to 0, and a wheel in the air hangs at 0.3.
    float travel = rec_->grounded ? mathf::clamp(rec_->hitDistance - radius_, 0.0f, suspensionDistance_)
                                  : suspensionDistance_;
    position = top + down * travel;
    // Spin is held in radians and needs converting; the steer angle is already in degrees.
    // Multiplying on the right applies both in the wheel object's own frame.
    rotation = t->rotation() * Quaternion::euler(rec_->spinAngle * mathf::Rad2Deg, steerAngle_, 0.0f);
}

Rigidbody* WheelCollider::attachedRigidbody() const {
    if (rec_->world) {
        // Flush before reading the body, since the link is the world's to maintain. Outside a
        // world there is no such link, and the hierarchy is searched instead.
        rec_->world->flush();
        return rec_->body ? rec_->body->owner : nullptr;
    }
    return getComponentInParent<Rigidbody>();
}

}  // namespace engine
