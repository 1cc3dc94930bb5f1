#pragma once
// VehicleController: the wheel physics of every car, the player's and the
// computer drivers'. It sits on the car's root object beside its rigid body.
// The wheel colliders only give suspension and ground contact: their friction
// is zeroed and every tyre force is computed here (tire_model.h for the
// arithmetic) and applied at the contact point. It also adds aerodynamic drag
// and downforce, steers the wheel colliders, places and spins the wheel
// meshes, lets braked wheels rest, follows a moving platform under the car,
// and gathers the body's contacts into impact and drag events.
//
// Wheels are listed front-left, front-right, rear-left, rear-right. Units:
// metres, seconds, newtons, degrees; "local" is the car's frame (x right, y
// up, z forward).

#include <functional>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/physics/physic_material.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/physics/wheel_friction_curve.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/transform.h"
#include "vehicles/ground_materials.h"
#include "vehicles/tire_model.h"
#include "vehicles/vehicle_events.h"
#include "vehicles/vehicle_wheel.h"

class VehicleController : public engine::ComponentOf<VehicleController> {
public:
    using Wheel = VehicleWheel;
    using WheelData = VehicleWheelData;
    using BrakeMode = tire_model::BrakeMode;
    enum class CenterOfMassMode { Transform = 0, Parametric = 1 };
    // How the wheels are steered and placed; only PhysicsStep (1) with
    // PositionMode::Fast does either.
    enum class UpdateRate { Frame = 0, PhysicsStep = 1, Disabled = 2 };
    enum class PositionMode { Accurate = 0, Fast = 1 };

    // --- tuning (the car templates may set any of these) -----------------------
    std::vector<Wheel> wheels;
    CenterOfMassMode centerOfMassMode = CenterOfMassMode::Parametric;
    float centerOfMassPosition = 0.5f;  // rear axle 0 .. front axle 1
    float centerOfMassHeightOffset = 0.0f;
    engine::Handle<engine::Transform> centerOfMassTransform;
    float maxSpeedForward = 27.78f;
    float maxSpeedReverse = 12.0f;
    float tireFriction = 1.0f;
    float rollingResistance = 0.05f;
    float antiRoll = 0.2f;
    float maxSteerAngle = 35.0f;
    float aeroDrag = 0.0f;
    float aeroDownforce = 1.0f;
    float driveBalance = 0.5f;
    float brakeBalance = 0.5f;
    float tireFrictionBalance = 0.5f;
    float aeroBalance = 0.5f;
    float handlingBias = 0.5f;
    float maxDriveForce = 2000.0f;
    float forceCurveShape = 0.5f;
    float maxDriveSlip = 4.0f;
    float driveForceToMaxSlip = 1000.0f;
    float maxBrakeForce = 3000.0f;
    float brakeForceToMaxSlip = 1000.0f;
    BrakeMode brakeMode = BrakeMode::Slip;
    float maxBrakeSlip = 2.0f;
    float maxBrakeRatio = 0.5f;
    BrakeMode handbrakeMode = BrakeMode::Slip;
    float maxHandbrakeSlip = 10.0f;
    float maxHandbrakeRatio = 1.0f;
    bool tractionControl = false;
    float tractionControlRatio = 1.0f;
    bool brakeAssist = false;
    float brakeAssistRatio = 1.0f;
    bool steeringLimit = false;
    float steeringLimitRatio = 0.5f;
    bool steeringAssist = true;
    float steeringAssistRatio = 0.5f;

    // --- inputs ----------------------------------------------------------------
    float steerInput = 0.0f;     // -1 left .. 1 right; clamped by the vehicle component, not here
    float throttleInput = 0.0f;  // -1 .. 1, clamped every step
    float brakeInput = 0.0f;     // 0 .. 1, clamped every step
    float handbrakeInput = 0.0f; // 0 .. 1, clamped every step

    UpdateRate spinUpdateRate = UpdateRate::Frame;
    PositionMode wheelPositionMode = PositionMode::Accurate;
    float sleepVelocity = 0.2f;
    float defaultGroundGrip = 1.0f;
    float defaultGroundDrag = 0.0f;
    bool disallowRuntimeChanges = false;
    bool disableSteerAngleCorrection = false;
    bool processContacts = false;
    float impactThreeshold = 0.6f;
    float impactInterval = 0.2f;
    float impactIntervalRandom = 0.4f;
    float impactMinSpeed = 2.0f;
    bool computeExtendedTireData = false;
    VehicleEvent onImpact;

    // --- written every step by the driving assistance ---------------------------
    float lateralSlipMultiplierMax = 4.0f;
    float lateralSlipMultiplier = 1.0f;
    float lateralSlipMultiplierDefault = 1.0f;
    float guaranteedMinDownForce = 0.0f;
    int part = 0;            // physics steps taken
    int groundedWheels = 0;  // wheels on the ground this step

    // The controller whose impact event is being raised; null otherwise.
    static VehicleController* current;
    static void resetStatics() {
        current = nullptr;
        sceneGroundTable_.reset();
    }

    // Applies the tuning clamps (speeds, forces and slips at least 0, the
    // force-to-slip values at least 1). The template builders call it after
    // setting values, as the editor would.
    void validate();

    // --- read-only state ----------------------------------------------------------
    float speed() const { return m_speed; }
    float speedAngle() const { return m_speedAngle; }
    float steerAngle() const { return m_steerAngle; }
    const std::vector<WheelData>& wheelData() const { return m_wheelData; }
    std::vector<WheelData>& wheelData() { return m_wheelData; }
    engine::Transform* cachedTransform() const { return m_transform.get(); }
    engine::Rigidbody* cachedRigidbody() const { return m_rigidbody.get(); }
    const VehicleFrame& vehicleFrame() const { return m_vehicleFrame; }
    engine::Rigidbody* referenceBody() const { return m_referenceBody.get(); }
    GroundMaterialManager* groundMaterialManager() const { return m_groundMaterialManager.get(); }

    // The averaged impact of the event being raised, in the car's frame.
    engine::Vector3 localImpactPosition() const { return m_sumImpactPosition; }
    engine::Vector3 localImpactVelocity() const { return m_sumImpactVelocity; }
    bool isHardImpact() const { return m_sumImpactHardness >= 0; }
    engine::Vector3 localDragPosition() const { return m_localDragPosition; }
    engine::Vector3 localDragVelocity() const { return m_localDragVelocity; }
    bool isHardDrag() const { return m_localDragHardness >= 0; }
    float lastStrongImpactTime() const { return m_lastStrongImpactTime; }

    // --- operations -----------------------------------------------------------------
    // Upright (only the yaw kept), 1.6 m up, at rest.
    void ResetVehicle();
    // Editor tools: turn a centre-of-mass object into the parametric setting,
    // and fit each wheel collider to its wheel mesh.
    void FromTransformToParametricCoM();
    void AdjustWheelColliders();

    // --- the tyre model (tire_model.cpp) -----------------------------------------------
    void ComputeTireForces(WheelData& wd);
    void ApplyTireForces(WheelData& wd);
    void ComputeExtendedTireData(WheelData& wd, float referenceDownforce);
    float ComputeDriveForce(float demandedForce, float maxForce);
    engine::Vector3 GetSidewaysForceAppPoint(const WheelData& wd, engine::Vector3 contactPoint) const;

    // --- component callbacks ----------------------------------------------------------
    void onEnable() override;
    void fixedUpdate() override;
    void onCollisionEnter(const engine::Collision& collision) override;

private:
    void computeVehicleFrame();
    void applyCenterOfMass();
    float wheelForceDistance(const WheelData& wd) const;
    static float wheelForceDistance(const engine::Rigidbody* rb, const engine::WheelCollider* wc,
                                    const engine::Transform* t);
    void computeSteerAngle();
    void steerWheel(WheelData& wd);
    void updateSuspension(WheelData& wd);
    void updateLocalFrame(WheelData& wd);
    void updateGroundMaterial(WheelData& wd);
    void updateWheelRest(WheelData& wd);
    void placeWheel(WheelData& wd);
    void applyAerodynamics();
    // vehicle_impacts.cpp
    void HandleImpacts();
    void updateDragState(engine::Vector3 localPosition, engine::Vector3 localVelocity, int hardness);
    int hardnessOf(const engine::Collider* other);

    // The table the last car found: the search walks the whole scene, and
    // forty traffic cars spawning in one frame would each walk it.
    static engine::Handle<GroundMaterialManager> sceneGroundTable_;

    engine::Handle<engine::Transform> m_transform;
    engine::Handle<engine::Rigidbody> m_rigidbody;
    engine::Handle<GroundMaterialManager> m_groundMaterialManager;
    engine::Handle<engine::Rigidbody> m_referenceBody;
    engine::Handle<engine::Rigidbody> m_referenceCandidate;
    int m_referenceCandidateCount = 0;
    std::vector<WheelData> m_wheelData;
    float m_speed = 0.0f;
    float m_speedAngle = 0.0f;
    float m_steerAngle = 0.0f;
    bool m_usesHandbrake = false;
    tire_model::ForceBiasCache m_forceBiasCtx;
    VehicleFrame m_vehicleFrame;
    // The wheel colliders get an all-zero curve so that they add no friction.
    engine::WheelFrictionCurve m_colliderFriction{0.0f, 0.0f, 0.0f, 0.0f, 0.0f};

    int m_sumImpactCount = 0;
    engine::Vector3 m_sumImpactPosition;
    engine::Vector3 m_sumImpactVelocity;
    int m_sumImpactHardness = 0;
    float m_lastImpactTime = 0.0f;
    engine::Vector3 m_localDragPosition;
    engine::Vector3 m_localDragVelocity;
    int m_localDragHardness = 0;
    float m_lastStrongImpactTime = 0.0f;
    engine::PhysicMaterialPtr m_lastImpactedMaterial;
    GroundMaterialPtr m_impactedGroundMaterial;

    bool m_nonFiniteInputLogged = false;
    float m_parkedInputs[4] = {};  // the last step's inputs, to wake a parked car on a change
    bool steeringStep_ = false;
    // The pose of the wheel being stepped, read once per wheel and step.
    struct WheelPose {
        const WheelData* wheel = nullptr;  // the record being stepped; null between steps
        const engine::Transform* transform = nullptr;
        engine::WheelCollider* collider = nullptr;
        engine::Transform* mesh = nullptr;
        engine::Transform* caliper = nullptr;
        engine::Vector3 position, up, forward;
        engine::Quaternion rotation;
        bool unitScale = false;
    };
    WheelPose pose_;
    // The car's world pose, read once per step: the wheels, hubs and wheel
    // meshes straight under the car are placed from it and their own local
    // poses, so a step need not bring each of their world poses up to date.
    struct CarPose {
        engine::Rigidbody* body = nullptr;
        engine::Transform* self = nullptr;
        engine::Vector3 position, scale;
        engine::Quaternion rotation, inverseRotation;
    };
    CarPose car_;
    // False when the wheel was removed from the car since enabling.
    bool readPose(WheelData& wd);
    void prefetchWheels();
};
