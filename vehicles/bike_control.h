#pragma once
// BikeControl: the motorbike's driving model, on the bike's root beside its
// rigid body and its Motorcycle_Controller (found on the object or up the
// parent chain). The player's bike, race and mission bikes all carry one.
//
// Start builds the two wheel colliders (front, then rear) on children named
// after the wheel meshes + "WheelCollider", placed at the meshes with the
// bike's rotation, and applies the wheel settings.
//
// Frame step (every frame, also while the tick gate is shut): the reset
// cooldown runs down, the wheels' ground flags go to the vehicle component,
// input becomes `accel` and `steer` (the player's touch keys, on-screen
// buttons, tilt or desktop axes; a computer driver's AI_* block), the
// automatic gearbox shifts, and the visual steering and the lean target
// follow. Physics step (bike_control_step.cpp, only while the tick gate is
// open): wheel settings, the stunt check, nitro, surface grip, lean torque,
// the drivetrain, wheel visuals, steering, skid marks and sounds. Stunts,
// collisions and resets: bike_control_stunts.cpp.
//
// Instance is the player's bike: a bike that is not computer-driven takes it
// when it starts outside the garage (a garage preview never does), and gives
// it up as soon as another vehicle is the player's.
//
// Grip. The wheel collider here multiplies its friction curve by the load on
// the wheel, so curve values are friction coefficients. The asymptote values
// of the tuning read as forces; taken as they are, the sideways curve times
// its 0.1 stiffness would hold a sideways slip of 0.5 m/s with 55 times the
// load (the tyre never slides and the handbrake does nothing), and the
// forward one 500 times it at 20 m/s of wheelspin. They are divided once
// when the curves are written, shapes and stiffness assignments unchanged
// and the extremum values the collider's own:
//   - sideways by 800: the front holds about 0.9 of its load, the rear (its
//     stiffness the slide curve's, near 0.11) a little more, so a bike at
//     full lock runs wide rather than spinning, corners at 0.7 to 0.9 g,
//     and the handbrake's 0.48 lets the rear slide;
//   - forward by 100: braking from 60 km/h stays within 12 to 30 m. Above its
//     2 m/s extremum slip the forward curve is strong enough that the brake
//     and engine torques, not the tyre, limit the wheel; divided as far as
//     the sideways one it would leave a locked wheel barely slowing below
//     40 km/h (57 m from 60 km/h).
//
// Units: speeds km/h (body speed x 3.6), angles degrees, torques N m, RPM.
// Per frame and per step it allocates nothing and looks nothing up in the scene.

#include <array>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/math/animation_curve.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/light.h"
#include "engine/render/particle_system.h"
#include "engine/render/skid_marks.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"
#include "engine/scene/transform.h"

class Motorcycle_Controller;

class BikeControl : public engine::ComponentOf<BikeControl> {
public:
    // The player's bike; none while the player drives a car or is in the garage.
    static engine::Handle<BikeControl> Instance;

    // Forward and sideways asymptote values as the tuning gives them, and
    // their divisors into friction coefficients (see the top of the file).
    static constexpr float kForwardAsymptote = 5000.0f;
    static constexpr float kForwardExtremumSlip = 2.0f;
    static constexpr float kForwardAsymptoteSlip = 20.0f;
    static constexpr float kSidewaysAsymptote = 7500.0f;
    static constexpr float kSidewaysAsymptoteSlip = 2.0f;
    static constexpr float kForwardGripDivisor = 100.0f;
    static constexpr float kSidewaysGripDivisor = 800.0f;

    // --- settings records (scene data) --------------------------------------------
    struct ConnectWheel {
        engine::Handle<engine::Transform> wheelFront, wheelBack;  // the visible wheels
        engine::Handle<engine::Transform> AxleFront, AxleBack;    // move up and down with them
    };
    struct WheelSetting {
        bool AutomaticRadius = true;  // the radius a new wheel collider has here (0.5 m)
        float Radius = 0.25f;         // m, when not automatic
        float Weight = 3.0f;          // kg
        float Distance = 0.2f;        // m of suspension travel
    };
    struct BikeWheels {
        ConnectWheel wheels;
        WheelSetting setting;
    };
    struct BikeLights {
        std::vector<engine::Handle<engine::Light>> brakeLights;
    };
    struct BikeSounds {
        engine::Handle<engine::AudioSource> lowCrash, nitro, switchGear, skidding;
    };
    struct BikeParticles {
        engine::Handle<engine::GameObject> brakeParticlePerfab;  // optional, one per wheel
        engine::Handle<engine::ParticleSystem> shiftParticle1, shiftParticle2;  // nitro exhaust
    };
    struct BikeSetting {
        engine::Handle<engine::Transform> bikeSteer;  // the handlebar
        float springs = 7000.0f;
        float dampers = 10.0f;
        float bikePower = 70.0f;  // torque base; the race rubber band writes it
        float shiftPower = 100.0f;  // torque base while the nitro burns
        float brakePower = 500.0f;
        float maxSteerAngle = 30.0f;
        float maxTurn = 1.5f;  // lean per degree of visual steering
        float shiftDownRPM = 1500.0f;
        float shiftUpRPM = 4000.0f;
        float idleRPM = 700.0f;
        float stiffnessFront = 0.1f;
        float stiffnessFrontSide = 0.1f;
        float stiffnessBack = 0.1f;
        float stiffnessBackSide = 0.1f;  // the rear's sideways stiffness in a gravity zone
        bool automatic = true;
        std::vector<float> gears{-10.0f, 9.0f, 6.0f, 4.5f, 3.0f, 2.5f};  // 0 reverse
    };
    // One per wheel, built at start: 0 front, 1 rear.
    struct WheelComponent {
        engine::Handle<engine::Transform> wheel, axle;
        engine::Handle<engine::WheelCollider> collider;
        engine::Vector3 startPos;  // the axle's local position at start
        float rotation = 0.0f;     // visual spin, 0..360
        float maxSteer = 0.0f;
        bool drive = false;
        float pos_y = 0.0f;  // the collider object's local height: the axle's highest
        bool cachedGrounded = false;
        std::string cachedTag = "Untagged";
    };

    // --- state --------------------------------------------------------------------
    bool isAI = false;
    float AI_ACCEL = 0.0f, AI_STEER = 0.0f, AI_BRAKE = 0.0f, AI_HANDBRAKE = 0.0f;
    bool FallOnCrash = false;
    BikeWheels bikeWheels;
    BikeLights bikeLights;
    BikeSounds bikeSounds;
    BikeParticles bikeParticles;
    BikeSetting bikeSetting;
    std::array<engine::Handle<engine::GameObject>, 4> Particle{};
    float steeringSpeed = 8.0f;  // per second
    engine::Quaternion SteerRotation;
    bool grounded = true;
    float MotorRotation = 0.0f;  // lean target
    bool crash = false;          // the rider is off
    float steer2 = 0.0f;         // visual steering, degrees
    float accel = 0.0f;
    float brake = 0.0f;  // a computer driver's
    bool shifmotor = false;
    float curTorque = 100.0f;
    float powerShift = 100.0f;  // nitro reserve 0..100
    bool shift = false;
    float speed = 0.0f;  // km/h
    // Torque efficiency by engine speed, entry i from i x efficiencyTableStep RPM.
    std::vector<float> efficiencyTable = defaultEfficiencyTable();
    float efficiencyTableStep = 250.0f;
    float shiftDelay = 0.0f;  // level time before which no gear changes
    engine::Handle<engine::AudioSource> audioSource;
    int currentGear = 1;
    float motorRPM = 0.0f;
    float wantedRPM = 0.0f;
    engine::Handle<engine::GameObject> preStartMenu, initMenuButtons, leftRigbhtButtons, touchometer;
    engine::Handle<engine::SkidMarks> m_skidmarks;
    float skidMarkMin = 0.2f;
    float skidSmokeMin = 0.4f;
    float skidMarkMax = 10.0f;
    float skidMarkOffset = 0.1f;
    float skidVolumeMultiplier = 1.0f;
    float skidVolumeSpeed = 2.48f;
    float skidVolume = 0.0f, skidVolumeTarg = 0.0f;
    std::vector<WheelComponent> wheels;
    engine::Handle<engine::Transform> camTarget;  // its local position is the centre of mass
    engine::Handle<engine::Transform> followTarget, dashTarget;
    bool lastUseTilt = false;
    bool moveUp = false, moveDown = false, moveLeft = false, moveRight = false;
    engine::Vector3 startPos;
    engine::Handle<Motorcycle_Controller> myController;
    // Authored over [0, 1]; an unset curve counts as a constant 1.
    engine::AnimationCurve rearSlideCurve, frictionDecreaseWithLeanCurve, rearTurnCurve, pitchTurnCurve,
        bankTurnCurve, bankPowerCurve;
    bool useRearSteer = true;
    bool forwardButton = false, backwardButton = false, leftButton = false, rightButton = false,
         handbrakeButton = false;
    bool lastKeyWasJoyad = false;
    float relativeSteeringSpeed = 0.0f;
    float uprightTorque = 200.0f;
    float carResetCooldown = 0.0f;
    int lastSkidIndex = -1;
    bool lastBoosting = false;
    float surfaceAngle = 0.0f;
    float currentPitch = 0.0f;

    // --- stunts and resets (bike_control_stunts.cpp) ------------------------------------
    bool simpleStunts = true;
    int cooldownCount = 0;
    engine::Vector3 lastCarPosition;
    bool gotLastPosition = false;
    float jumpDistanceTimer = 0.0f;  // m
    bool jumpStuntActive = false;
    float jumpStartHeight = 0.0f;
    float highestJumpHeight = 0.0f;
    bool highJumpActive = false;
    bool justInAir = false;
    int flipPos = 0;        // 0..4
    int barrelRollPos = 0;  // 0..4
    bool flipped = false;
    float timeOfLastNotifiedHit = 0.0f;

    // --- interfaces -------------------------------------------------------------------
    float steer() const { return _steer; }
    void setSteer(float value) { _steer = value; }
    // "forward", "backward", "left", "right", "handbrake"; anything else only
    // notes where the key came from.
    void setKey(const std::string& key, bool state, bool inLastJoypad);
    // Not computer-driven and the car layer's control scheme is tilt.
    bool useTilt() const;
    void sendToCamera();
    // A restore where the bike stands.
    void Reload() { resetVehicle(false); }
    // Returns whether the bike was put back (a plain reset inside the cooldown is not).
    bool resetVehicle(bool toStart);
    float skidValue() const { return skidVolume; }
    // The torque base: shiftPower or bikePower, by the bank and pitch.
    float getCurTorque(bool shiftInstead) const;
    engine::Vector3 frontWheelPosition() const;
    engine::Vector3 rearWheelPosition() const;

    // On-screen button operations, for scene panels.
    void PressMoveUpBtn() { moveUp = true; }
    void ReleaseMoveUpBtn() { moveUp = false; }
    void PressMoveDownBtn() { moveDown = true; }
    void ReleaseMoveDownBtn() { moveDown = false; }
    void PressMoveLeftBtn() { moveLeft = true; }
    void ReleaseMoveLeftBtn() { moveLeft = false; }
    void PressMoveRightBtn() { moveRight = true; }
    void ReleaseMoveRightBtn() { moveRight = false; }
    void PressNitroBtn();
    void ReleaseNitroBtn();
    void OnTiltPress();
    void OnArrowsPress();
    void ToggleControlTypeBtn();

    BikeControl();

    void start() override;
    void update() override;
    void fixedUpdate() override;
    void onCollisionEnter(const engine::Collision& collision) override;

    static const std::vector<float>& defaultEfficiencyTable();
    static void resetStatics() { Instance.reset(); }

private:
    void validateSettings();
    void buildWheel(engine::Transform* mesh, engine::Transform* axle, bool drive);
    void applyWheelSettings();
    void readInput();
    void shiftGears();
    void followInstance();
    float curve(const engine::AnimationCurve& c, float t) const;
    // bike_control_step.cpp
    void physicsStep();
    void wheelPass(WheelComponent& w, Motorcycle_Controller& mc, engine::Rigidbody& rb, float& rpmSum, int& driving);
    void steerPass(WheelComponent& w, bool front, engine::Rigidbody& rb, Motorcycle_Controller& mc, float torque);
    void skidPass(WheelComponent& w, engine::Rigidbody& rb);
    // The axle follows the wheel: on its contact, or hanging at full travel.
    void placeAxle(WheelComponent& w, const engine::WheelHit* hit);
    // bike_control_stunts.cpp
    void stuntCheck(Motorcycle_Controller& mc, engine::Rigidbody& rb);
    void reportFlip();
    void forgetJump(engine::Vector3 position);

    float _steer = 0.0f;
    // The desktop's handbrake axis ("Jump") beside the touch key.
    bool handbrakeAxis_ = false;
    // The body's own constraints, while the garage freezes its rotation.
    int freeConstraints_ = 0;
    bool frozenInGarage_ = false;
    float scaleX_ = 1.0f;  // the bike's scale, 1 when it was zero
    engine::Vector3 appliedCentreOfMass_;
    bool centreOfMassApplied_ = false;
    engine::Handle<engine::Rigidbody> body_;
    // The physics step's wheel contacts and torque bases, worked out once a step.
    std::array<engine::WheelHit, 2> stepHits_{};
    std::array<bool, 2> stepDown_{};
    float torqueBase_ = 0.0f, shiftTorqueBase_ = 0.0f;
};
