#pragma once
// WheelCollider: a wheel on a rigid body, made of a suspension ray rather
// than a colliding shape. Each fixed step, before the physics step, it casts
// from the transformed centre (the top of the suspension travel) along the
// body's down axis for suspensionDistance + radius, ignoring the body's own
// colliders and every trigger, and if it finds ground:
//   - pushes the body along its up axis with
//       sprungMass * g + spring * (compression - rest) + damper * compression rate
//     at the contact (raised by forceAppPointDistance), so that at rest the
//     force is exactly the sprung weight;
//   - turns the wheel with motorTorque, slows it with brakeTorque, and couples
//     it to the ground with the forward and sideways friction curves scaled by
//     the load (all-zero curves give no tyre force at all: code that computes
//     its own tyre forces reads the hit and applies them itself).
// Past the top of the travel the wheel stands on a bump stop: a stiff
// contact that stops the compression within the step, so a hard landing never
// drives the hub through the tyre.
// Sprung masses sum to the body's mass and balance about its centre of mass;
// they are recomputed whenever the mass, the centre of mass or the wheel
// layout changes. A body on wheels stays awake while any of its grounded
// wheels has a motor torque other than exactly 0 (or a wheel is in the air);
// with all of them at 0 it may fall asleep once it stands still, keeping its
// last ground contacts, and a motor torque wakes it again.
//
// The ground hit is read after the step that followed the ray: its point and
// directions ride with the body, so forces applied there act where the tyre
// touches now.
//
// Slips are speeds in m/s: forwardSlip = ground speed - rolling speed
// (negative when driving, positive when braking), sidewaysSlip = the contact's
// speed across the wheel.

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/physics/wheel_friction_curve.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine {

class Collider;
class Rigidbody;
namespace physics_detail {
struct WheelRec;
class WorldImpl;
}  // namespace physics_detail

struct WheelHit {
    Vector3 point;
    Vector3 normal;
    Vector3 forwardDir;   // wheel forward turned by the steer angle, in the ground plane
    Vector3 sidewaysDir;  // normal x forwardDir
    float force = 0.0f;   // suspension force, N; negative while the damper pulls
    float forwardSlip = 0.0f;
    float sidewaysSlip = 0.0f;
    // The ground; empty once it is destroyed, so a hit kept past a frame never
    // names a freed collider.
    Handle<Collider> collider;
};

class WheelCollider : public ComponentOf<WheelCollider> {
public:
    WheelCollider();
    WheelCollider(const WheelCollider& other);
    ~WheelCollider() override;

    Vector3 center() const { return center_; }
    void setCenter(Vector3 c);
    float radius() const { return radius_; }
    void setRadius(float r);
    // Wheel mass in kg; the spin inertia is mass * radius^2 / 2.
    float mass() const { return mass_; }
    void setMass(float m);
    float wheelDampingRate() const { return wheelDampingRate_; }
    void setWheelDampingRate(float rate);
    float suspensionDistance() const { return suspensionDistance_; }
    void setSuspensionDistance(float d);
    const JointSpring& suspensionSpring() const { return spring_; }
    void setSuspensionSpring(const JointSpring& spring);
    float forceAppPointDistance() const { return forceAppPointDistance_; }
    void setForceAppPointDistance(float d);
    const WheelFrictionCurve& forwardFriction() const { return forwardFriction_; }
    void setForwardFriction(const WheelFrictionCurve& curve);
    const WheelFrictionCurve& sidewaysFriction() const { return sidewaysFriction_; }
    void setSidewaysFriction(const WheelFrictionCurve& curve);

    float motorTorque() const { return motorTorque_; }
    void setMotorTorque(float torque);
    float brakeTorque() const { return brakeTorque_; }
    void setBrakeTorque(float torque);
    // Degrees about the body's up axis, positive to the right.
    float steerAngle() const { return steerAngle_; }
    void setSteerAngle(float degrees);

    // Accepted and ignored: one physics step per fixed step is always used.
    void configureVehicleSubsteps(float speedThreshold, int stepsBelow, int stepsAbove);

    bool isGrounded() const;
    // Revolutions per minute, positive rolling forward.
    float rpm() const;
    float sprungMass() const;
    // The last step's ground contact; false (and `hit` untouched) in the air.
    bool getGroundHit(WheelHit& hit) const;
    // Where the wheel's visual belongs: the centre pushed down by the
    // suspension, turned by the steer angle and the spin.
    void getWorldPose(Vector3& position, Quaternion& rotation) const;

    Rigidbody* attachedRigidbody() const;

    void onEnable() override;
    void onDisable() override;

    physics_detail::WheelRec* record() const { return rec_; }

private:
    friend class physics_detail::WorldImpl;
    static bool checked(float v, const char* what);
    // Copies the settings into the record, which the wheel pass reads.
    void publish();

    Vector3 center_;
    float radius_ = 0.5f;
    float mass_ = 20.0f;
    float wheelDampingRate_ = 0.25f;
    float suspensionDistance_ = 0.3f;
    JointSpring spring_;
    float forceAppPointDistance_ = 0.0f;
    WheelFrictionCurve forwardFriction_{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    WheelFrictionCurve sidewaysFriction_{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
    float motorTorque_ = 0.0f;
    float brakeTorque_ = 0.0f;
    float steerAngle_ = 0.0f;
    physics_detail::WheelRec* rec_ = nullptr;
};

}  // namespace engine
