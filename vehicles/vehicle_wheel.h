#pragma once
// The car's wheels: the configured wheel (what the car template sets up) and
// the run-time record the controller keeps for each one, rebuilt whenever the
// controller is enabled. Vectors in 2D are (sideways, forward).

#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/physics/physic_material.h"
#include "engine/physics/wheel_collider.h"
#include "engine/scene/handle.h"
#include "engine/scene/transform.h"
#include "vehicles/ground_materials.h"

struct VehicleWheel {
    engine::Handle<engine::WheelCollider> wheelCollider;
    // The visible wheel, placed and spun by the controller.
    engine::Handle<engine::Transform> wheelTransform;
    // The hub the visible wheel is placed and turned relative to.
    engine::Handle<engine::Transform> caliperTransform;
    bool steer = false;
    bool drive = false;
    bool brake = true;
    bool handbrake = false;
};

struct VehicleWheelData {
    struct RayHit {
        engine::Vector3 point;
        engine::Vector3 normal;
    };

    VehicleWheel wheel;
    // Handles: other components read the records between steps, and a wheel
    // may be knocked off (destroyed) at any time.
    engine::Handle<engine::WheelCollider> collider;
    engine::Handle<engine::Transform> transform;
    engine::Vector3 origin;
    // Height of the centre of mass above the contact point at rest.
    float forceDistance = 0.0f;
    float steerAngle = 0.0f;
    bool grounded = false;
    engine::WheelHit hit;
    GroundMaterialPtr groundMaterial;
    float suspensionCompression = 0.0f;  // 0 extended, 1 compressed
    float downforce = 0.0f;
    engine::Vector3 velocity;            // contact point over the ground, in the ground plane
    engine::Vector2 localVelocity;
    engine::Vector2 localRigForce;       // the force that would hold the contact point still
    bool isBraking = false;
    float finalInput = 0.0f;
    engine::Vector2 tireSlip;
    engine::Vector2 tireForce;
    engine::Vector2 dragForce;
    float angularVelocity = 0.0f;  // rad/s
    float angularPosition = 0.0f;  // rad, 0 .. 2 pi
    // Starts as a material no ground has, so the first contact looks its record up.
    engine::PhysicMaterialPtr lastPhysicMaterial = engine::PhysicMaterial::create();
    RayHit rayHit;
    float positionRatio = 0.0f;    // 1 front, 0 rear
    bool isWheelChildOfCaliper = false;
    float combinedTireSlip = 0.0f;
    float downforceRatio = 0.0f;
    // Standing still on the brakes the tyre holds the spot where it came to
    // rest (static friction up to its grip), so a parked car does not creep.
    // The spot is in the ground's own frame when the ground is a moving body.
    bool holding = false;
    bool holdSliding = false;  // the hold needed more than the tyre has: it slides from where it is
    engine::Vector3 holdAnchor;
    engine::Handle<engine::Transform> holdGround;
};

// The wheel layout in the car's own frame, from the wheel colliders' centres.
struct VehicleFrame {
    float frontPosition = 0.0f;
    float rearPosition = 0.0f;
    float baseHeight = 0.0f;
    float frontWidth = 0.0f;
    float rearWidth = 0.0f;
    float middlePoint = 0.0f;
};
