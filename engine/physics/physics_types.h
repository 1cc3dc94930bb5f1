#pragma once
// Plain values the physics layer hands to game code: force modes, body
// constraints, query options, ray hits and collision reports.
//
// Pointers inside RaycastHit, ContactPoint and Collision are valid for the
// frame in which they were produced; code that keeps a hit longer holds a
// Handle to the collider instead.

#include <cstdint>
#include <vector>

#include "engine/math/vector3.h"

namespace engine {

class Collider;
class Rigidbody;
class WheelCollider;
class GameObject;
class Transform;

enum class ForceMode {
    Force = 0,           // newtons, over the fixed step
    Impulse = 1,         // newton-seconds, at once
    VelocityChange = 2,  // m/s, at once, mass ignored
    Acceleration = 5,    // m/s^2, over the fixed step, mass ignored
};

// Bit flags; freezing works along and about world axes.
enum RigidbodyConstraints : int {
    RigidbodyConstraintsNone = 0,
    FreezePositionX = 1 << 1,
    FreezePositionY = 1 << 2,
    FreezePositionZ = 1 << 3,
    FreezeRotationX = 1 << 4,
    FreezeRotationY = 1 << 5,
    FreezeRotationZ = 1 << 6,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};

enum class RigidbodyInterpolation { None = 0, Interpolate = 1, Extrapolate = 2 };
enum class CollisionDetectionMode { Discrete = 0, Continuous = 1, ContinuousDynamic = 2, ContinuousSpeculative = 3 };

// Whether a query reports trigger colliders. UseGlobal follows
// Physics::queriesHitTriggers().
enum class QueryTriggerInteraction { UseGlobal = 0, Ignore = 1, Collide = 2 };

struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0.0f;
    int triangleIndex = -1;  // for triangle-mesh colliders, else -1
    Collider* collider = nullptr;

    Rigidbody* rigidbody() const;
    Transform* transform() const;
};

struct ContactPoint {
    Vector3 point;
    Vector3 normal;  // points towards thisCollider
    float separation = 0.0f;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
    // A wheel's ground contact: the wheel (a ray, not a Collider) stands in
    // for otherCollider, which is then null.
    WheelCollider* otherWheel = nullptr;
};

// One side's view of a touching pair: "other" is the far side.
class Collision {
public:
    Collider* collider = nullptr;    // the other collider
    Rigidbody* rigidbody = nullptr;  // its attached body, null for static scenery
    Vector3 relativeVelocity;        // other's velocity minus this one's, before the solver ran
    Vector3 impulse;                 // total impulse the solver applied this step
    std::vector<ContactPoint> contacts;

    GameObject* gameObject() const;
    Transform* transform() const;
    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& getContact(int i) const { return contacts[static_cast<size_t>(i)]; }
};

}  // namespace engine
