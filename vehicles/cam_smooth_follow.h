#pragma once
// CamSmoothFollow: the game camera's chase. It sits on the game camera (a
// root object) beside the camera, a kinematic rigid body without gravity and
// CameraSwitch, which switches it off while the interior view is selected.
//
// Every physics step, while it has a target: the sideways drift offset, the
// chase (position: behind and above the player's vehicle, in front of it
// while reversing, along the slope on ramps and walls, below it upside down
// in a gravity zone), the orbit angle and the tracking (orientation: yaw and
// pitch towards the look point, the upside-down roll and the tilt roll), and
// the placement 2.4 x distance behind a new target. Position and orientation
// reach the camera only through the body's move operations.
//
// Every frame, after all other per-frame work: the garage orbit angle when
// there is no player vehicle (orbitOffset, read by the garage screen), the
// intro pan, new targets handed in by vehicles, the intro countdown, and the
// field of view from speed, boost and takedowns.
//
// Class-wide state is written by races, menus and vehicles; resetStatics()
// restores it for tests. Every easing factor is held to [0, 1] and a
// non-finite input leaves the pose and the field of view at their last
// finite values (logged once per instance).

#include "engine/math/vector3.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/transform.h"

class Motorcycle_Controller;

class CamSmoothFollow : public engine::ComponentOf<CamSmoothFollow> {
public:
    // --- class-wide state --------------------------------------------------------
    static engine::Handle<CamSmoothFollow> self;
    static engine::Handle<engine::Transform> _thisTransform;
    static engine::Handle<engine::Rigidbody> _thisRigidBody;
    static bool trackingSwitch;  // orientation follows the target
    static bool chaseSwitch;     // position follows the player's vehicle
    static bool allowOrbit;      // the orbit update runs during tracking
    // s; the intro countdown, -1 for none.
    static float switchCounter;
    // A new target handed in by a vehicle, picked up on the next frame.
    static engine::Handle<engine::Transform> nextCenterOfMass;
    // Place the camera behind the target on the next physics step.
    static bool newTargetFlag;
    // Degrees; the smoothed orbit angle the garage screen places its camera at.
    static float orbitOffset;
    // s until a dragged orbit returns to the default; -1 for none.
    static float orbitAutoResetCountdown;
    // A body the chase follows instead of the player's vehicle; none normally.
    static engine::Handle<engine::Rigidbody> rigidBodyOverride;
    // The player's vehicle is in water: the camera must not move down.
    static bool stuckInWater;

    // --- tuning (the scene may override) -----------------------------------------
    float distance = 10.0f;                // m behind
    float m_camChaseHeight = 1.4444f;      // m above the vehicle
    float m_camLookheight = 1.4444f;       // m above the target, the look point
    float m_camAdditionalHeight = 0.0f;    // m added to both heights, once
    float m_vectorLerp = 2.8f;             // 1/s, smoothing of the chase offset
    float m_cheeseFactor = 40.0f;          // extra position gain per unit of speed fraction
    float m_TrackingLerpFactor = 1.0f;     // smoothing of pitch and the upside-down roll
    float m_defaultFOV = 54.4f;            // degrees
    float m_FOVSpeed = 0.28f;              // field-of-view easing rate
    float m_CarspeedFOVMul = 80.0f;        // degrees per unit of speed fraction
    float m_FOVThreshhold = 0.18f;         // speed fraction below which speed adds nothing
    engine::Handle<engine::Camera> myCamera;

    // --- state ---------------------------------------------------------------------
    engine::Vector3 lastRelativeVector;  // smoothed chase offset
    engine::Vector3 driftyTarg, driftyActual;
    float lerpYaw = 0.0f, lerpPitch = 0.0f;
    float upsidedowntarg = 0.0f, upsidedownval = 0.0f;
    float tiltLerpTarg = 0.0f, tiltLerpActual = 0.0f;
    bool returnCameraAfterReversing = false;
    float orbitOffsetTarg = 0.0f;
    float autoRotateyThingie = 0.0f;  // degrees of the garage's slow turn
    bool mouseDown = false, lastMouseDown = false;
    float lastX = 0.0f;
    float timeSinceBoost = 0.0f;
    bool lastTakedown = false;

    // The transform whose rigid body the camera looks at. Setting it raises newTargetFlag.
    engine::Transform* target() const { return target_.get(); }
    void setTarget(engine::Transform* t);

    // --- operations ------------------------------------------------------------------
    // An intro shot: the camera at posObject's pose, chase and tracking off
    // for 2.88 s of countdown (3.88 s in all), panning left. lookObject is unused.
    static void doIntro(engine::GameObject* posObject, engine::GameObject* lookObject);
    // Starts the countdown when the chase is on; a running one is not restarted.
    static void switchFor(float inSwitchVal);
    static void setNewTargetFlag() { newTargetFlag = true; }
    // The countdown as the frame runs it: when it passes -1 chase and tracking resume.
    static void countDown(float frameTime);
    // Takes the handed-in target: both switches on, one more second of countdown.
    void checkForNewTarget();
    bool isFollowing() const;
    bool isTracking() const;
    // Chase distance and heights for the player's vehicle: its own when set
    // (distance x 1.2), else the scene's; the additional height on top, once.
    void updateDistances();
    // The chase distance; also swings the orbit round while reversing.
    float overrideChaseDistance();
    // In the garage the garage screen's rest angle (217 by default), else 0.
    float defaultOrbit() const;
    // Degrees into (-180, 180]; a non-finite angle gives 0.
    static float fixAngle(float inAngle);

    // The chase's wanted offset from the followed body to the camera, by the
    // first case that matches: upside down in a gravity zone (below the
    // vehicle), reversing (1.4 x distance in front), steep (grounded and
    // climbing: 3 x distance along up - forward past forward y 0.94, else
    // 2 x distance along 0.2 up - 0.8 forward, no height added), behind
    // (level, distance back and the chase height up).
    enum class ChaseCase { UpsideDown, Reversing, Steep, Behind };
    struct ChaseFrame {
        engine::Vector3 forward, up;  // of the followed body
        engine::Vector3 drift;        // driftyActual
        float distance = 10.0f, height = 1.4444f;
        bool upsideDownInGravity = false;  // in a gravity zone with up.y below -0.1
        bool reversing = false;            // returnCameraAfterReversing
        bool grounded = false;
    };
    static ChaseCase chaseOffset(const ChaseFrame& frame, engine::Vector3& offset);

    void awake() override;
    void start() override;
    void fixedUpdate() override;
    void lateUpdate() override;

    static void resetStatics();

private:
    void driftOffset(float dt, const Motorcycle_Controller* car);
    void chase(float dt, Motorcycle_Controller* car);
    void tracking(float dt, Motorcycle_Controller* car);
    void orbitUpdate(float dt);
    void placeBehindTarget();
    void fieldOfView(float dt, Motorcycle_Controller* car);
    // Moves and turns the camera through its body (its transform when it has none).
    void movePosition(engine::Vector3 p);
    void moveRotation(engine::Quaternion q);
    // One log line per instance for the first non-finite value met.
    void reportNonFinite(const char* what);

    engine::Handle<engine::Transform> target_;
    // The scene's own distance and heights, kept at the first new target so
    // vehicle overrides and the additional height never pile up across targets.
    bool haveSceneDistances_ = false;
    float sceneDistance_ = 10.0f, sceneChaseHeight_ = 1.4444f, sceneLookHeight_ = 1.4444f;
    bool reportedNonFinite_ = false;
};
