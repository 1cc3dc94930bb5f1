#pragma once
// Rigidbody: puts its object under the physics world's control. The body is
// made of the colliders on its object and on descendants that have no body
// of their own; it moves the object's transform after every fixed step, and
// setting the transform (or `position` / `rotation`) teleports it.
//
// The centre of mass is in the object's local frame. It follows the colliders
// until it is set; setting it moves the body's mass frame, never the object.
// Forces use the four force modes; Force and Acceleration act over the next
// fixed step, Impulse and VelocityChange change the velocity at once.
//
// Non-finite input (NaN or infinity) to any setter or force is refused with a
// log line, so the world never holds a NaN.

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/component.h"

namespace engine {

namespace physics_detail {
struct BodyRec;
class WorldImpl;
}  // namespace physics_detail

class Rigidbody : public ComponentOf<Rigidbody> {
public:
    Rigidbody();
    Rigidbody(const Rigidbody& other);
    ~Rigidbody() override;

    // Mass in kg; at least 1e-7.
    float mass() const { return mass_; }
    void setMass(float mass);
    // Linear drag: the velocity is divided by (1 + drag * dt) every step. Never negative.
    float drag() const { return drag_; }
    void setDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float drag);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool use);
    // A kinematic body follows its transform (or movePosition / moveRotation)
    // and pushes dynamic bodies without being pushed back.
    bool isKinematic() const { return isKinematic_; }
    void setIsKinematic(bool kinematic);

    int constraints() const { return constraints_; }
    void setConstraints(int constraints);
    bool freezeRotation() const { return (constraints_ & FreezeRotation) == FreezeRotation; }
    void setFreezeRotation(bool freeze);

    // Stored for the render-side smoothing; the physics step does not use them.
    RigidbodyInterpolation interpolation() const { return interpolation_; }
    void setInterpolation(RigidbodyInterpolation mode) { interpolation_ = mode; }
    CollisionDetectionMode collisionDetectionMode() const { return collisionDetection_; }
    void setCollisionDetectionMode(CollisionDetectionMode mode);
    int solverIterations() const { return solverIterations_; }
    void setSolverIterations(int n) { solverIterations_ = n < 1 ? 1 : n; }
    int solverVelocityIterations() const { return solverVelocityIterations_; }
    void setSolverVelocityIterations(int n) { solverVelocityIterations_ = n < 1 ? 1 : n; }

    // rad/s; the angular speed is clamped to it after every step. Default 7.
    float maxAngularVelocity() const { return maxAngularVelocity_; }
    void setMaxAngularVelocity(float v);
    // m/s; stored (the solver's own depenetration speed applies).
    float maxDepenetrationVelocity() const { return maxDepenetrationVelocity_; }
    void setMaxDepenetrationVelocity(float v);
    float sleepThreshold() const { return sleepThreshold_; }
    void setSleepThreshold(float threshold);

    // Local centre of mass; automatic (the colliders' volume centre) until set.
    Vector3 centerOfMass() const;
    void setCenterOfMass(Vector3 local);
    void resetCenterOfMass();
    Vector3 worldCenterOfMass() const;
    // Diagonal inertia about the centre of mass, in the object's frame.
    Vector3 inertiaTensor() const;

    Vector3 velocity() const;
    void setVelocity(Vector3 v);
    Vector3 angularVelocity() const;  // rad/s, world axes
    void setAngularVelocity(Vector3 w);
    // Velocity of a world point moving with the body.
    Vector3 getPointVelocity(Vector3 worldPoint) const;
    Vector3 getRelativePointVelocity(Vector3 localPoint) const;

    // The object's pose as the body holds it. Setting teleports.
    Vector3 position() const;
    void setPosition(Vector3 p);
    Quaternion rotation() const;
    void setRotation(Quaternion q);
    // Kinematic: move there during the next step (touching bodies are pushed);
    // dynamic: teleport.
    void movePosition(Vector3 p);
    void moveRotation(Quaternion q);

    void addForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void addRelativeForce(Vector3 localForce, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode = ForceMode::Force);
    void addTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    void addRelativeTorque(Vector3 localTorque, ForceMode mode = ForceMode::Force);

    // A sleeping body costs the step nothing: it is left out of the
    // per-step work and keeps no pairs with static scenery. Any force,
    // velocity, move or teleport wakes it, as do a wheel's motor and a
    // contact with something awake. Kinematic bodies rest until first moved
    // and fall asleep again two seconds after their last move; sleep() asked
    // before the body joins the world makes it join asleep.
    void sleep();
    void wakeUp();
    bool isSleeping() const;

    void onEnable() override;
    void onDisable() override;

    physics_detail::BodyRec* record() const { return rec_; }

private:
    friend class physics_detail::WorldImpl;
    void applySettings();
    // Copies what the per-step loops read into the record.
    void publishSettings();

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    int constraints_ = RigidbodyConstraintsNone;
    RigidbodyInterpolation interpolation_ = RigidbodyInterpolation::None;
    CollisionDetectionMode collisionDetection_ = CollisionDetectionMode::Discrete;
    int solverIterations_ = 6;
    int solverVelocityIterations_ = 1;
    float maxAngularVelocity_ = 7.0f;
    float maxDepenetrationVelocity_ = 1e32f;
    float sleepThreshold_ = 0.005f;
    // Kept while the body is not in the world (before enable, after disable).
    Vector3 velocity_, angularVelocity_;
    Vector3 centerOfMass_;
    bool centerOfMassSet_ = false;
    physics_detail::BodyRec* rec_ = nullptr;
};

}  // namespace engine
