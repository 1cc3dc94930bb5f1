#pragma once
// Motorcycle_Controller: the component on every drivable vehicle, car or
// motorbike, the player's or a computer driver's. It sits on the vehicle's
// root beside its rigid body and either a VehicleController with a CarMain
// (cars) or a BikeControl (bikes); races add a Competitor.
//
// Every driver steers through setValues (the player's car layer each frame,
// racers, traffic). The component owns the boost (levels 0..3, fuel 0..1),
// the drift state, the air and ground timers and the catalogue data, and
// restores the vehicle after a fall or on request. Each physics step it tunes
// the car controller to the game's arcade handling (slip, friction,
// downforce, boosted drive force), levels a car tumbling through the air and
// flies flying vehicles and racers in long jumps (motorcycle_controller_step.cpp).
//
// Frame order (update): pause hold, drift, fall restore, boost timer, boost
// sounds, race lessons, ground and air timers, minimap marker.
//
// The player's vehicle is the class-wide _playerCar (playerCar()), set when a
// vehicle that is not computer-driven starts outside the garage. Links to the
// neighbours are handles, and every use of one is skipped when it is gone.
// Units: metres, seconds, degrees; speeds in m/s.

#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/collider.h"
#include "engine/physics/wheel_collider.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"
#include "engine/scene/transform.h"

class BikeControl;
class CarHud;
class CarMain;
class Competitor;
class MonitorJoint;
class TeamArrow;
class VehicleAudio;
class VehicleController;
class VehicleDamage;

class Motorcycle_Controller : public engine::ComponentOf<Motorcycle_Controller> {
public:
    enum class UNLOCKTYPE { ALWAYS = 0, DISTANCE, NOS, NOSBLUE, NOSGREEN, NOSRED, NOSBLACK, STARS, MONEY, REWARD };

    // --- class-wide ---------------------------------------------------------------
    // Nothing in the game sets these two: the car controller's drive force and
    // per-step values left alone; restores switched off.
    static bool dontAlterCar;
    static bool disableRestore;
    // The player's vehicle, none until a player vehicle starts.
    static engine::Handle<Motorcycle_Controller> _playerCar;
    static Motorcycle_Controller* playerCar() { return _playerCar.get(); }

    // --- tuning and catalogue data (templates may set these) ------------------------
    float guaranteedMinDownForce = 4800.0f;   // N; base of the least tyre downforce
    float guaranteedMinDownForceA = 12000.0f; // N; the same while drifting
    float frictionMultiplier = 1.0f;
    engine::Handle<engine::AudioSource> clipNos, clipMoreNos;

    bool wheelFLdown = false, wheelFRdown = false, wheelRLdown = false, wheelRRdown = false;
    engine::Handle<engine::Rigidbody> body;
    engine::Handle<engine::Transform> _thisTransform;
    // Unscaled seconds.
    float timeOffGround = 0.0f;
    float lastTimeOffGround = 0.0f;
    float timeOnGround = 0.0f;
    // The last input of setValues, after clamping.
    float cachedInSpeed = 0.0f, cachedInSteer = 0.0f, cachedBrake = 0.0f, cachedHandbrake = 0.0f;
    int myMarkerId = -1;
    // Computer-driven vehicles only, refreshed each physics step.
    bool cachedNearPlayer = true;
    int myUnlockValue = 0;  // metres, packages or stars by kind
    std::string carId = "car_1";
    UNLOCKTYPE myUnlockType = UNLOCKTYPE::ALWAYS;
    engine::Handle<engine::GameObject> simpleMapMarker;
    engine::Handle<engine::GameObject> hud_spawn_point;
    engine::Handle<engine::GameObject> trailLeft, trailRight;
    engine::Handle<TeamArrow> teamArrow, otherTeamArrow;
    bool isConvertible = false;
    bool isAI = false;
    bool isBike = false;
    bool isInTeam = false, isPlayerTeam = false;
    bool canFly = false;
    // Chase-camera overrides; -1 keeps the camera's own value.
    float regularChaseDistance = -1.0f, regularChaseHeight = -1.0f, regularLookHeight = -1.0f;
    float _garageCameraDistance = 4.0f;
    float _garageCameraHeight = 1.0f, _garageCameraTargHeight = 1.0f;
    // The garage's stat bars, 0..1.
    float _garageSliderSpeed = 0.5f, _garageSliderAccel = 0.5f, _garageSliderTraction = 0.5f;
    engine::Handle<Competitor> competitor;
    engine::Handle<CarHud> hudObject;
    engine::Handle<CarMain> _carMain;
    engine::Handle<BikeControl> _bikeControl;
    engine::Handle<VehicleController> _vControl;
    engine::Handle<VehicleAudio> _vAudio;
    engine::Handle<VehicleDamage> _vDamage;
    float boostFuelMin = 0.1f;
    int boostLevel = 0;  // 0 none, 1 short boost, 2 boost, 3 double boost
    engine::Handle<engine::Transform> spinner;
    float spinnerAngleTarg = 0.0f, spinnerAngleActual = 0.0f;
    bool drifting = false;
    float lateralSkidAccumulator = 0.0f, lateralSkidDirection = 0.0f;
    float currentDriftSteerLockTime = 0.0f;
    float currentDriftingTime = 0.0f;
    bool mustReleaseBrake = false;
    float carHealth = 1.0f;
    // Weak: a race end destroys the parts, and a restore must not touch them.
    std::vector<engine::Handle<MonitorJoint>> breakableParts;
    std::vector<engine::Handle<engine::Transform>> seats;
    bool gotSubParts = false, lastPaused = false;
    engine::Vector3 restorePos;

    // --- the driving assistance (motorcycle_controller_step.cpp) --------------------
    float liftThreshStart = 0.14f, liftThreshEnd = 0.18f;
    float currentPitchPercent = 0.0f;
    float pitchMaxAngle = 14.0f, rollMaxAngle = 12.0f;
    float pitchTargetAngle = 0.0f, currentPitchAngle = 0.0f, rollTargetAngle = 0.0f, currentRollAngle = 0.0f;
    float input_vert = 0.0f, input_handbrake = 0.0f;
    float engineTargetValue = 0.0f, engineTargetPercent = 0.0f;
    float antigravMultiplier = 6.4f;
    float forwardFlyForce = 1000.0f;
    float linearDampingValue = 0.04f, rotationalDampingValue = 0.07f;
    float externalPitchSpeed = 0.28f, externalYawSpeed = -0.044f, externalRollSpeed = 0.18f;
    float airCorrectTimer = -1.0f;  // -1 off
    float airCorrectZThreshB = 1.0f, airCorrectZForceB = 0.04f;
    float airCorrectXCoeffB = 1.0f;
    float airCorrectXThreshB = 1.0f, airCorrectXForceB = 0.04f;
    float initialPower = -1.0f;  // the car's tuned maxDriveForce, taken in the first step
    bool gotCachedHit = false;
    engine::WheelHit cachedHit;
    engine::Handle<engine::Collider> cachedHitCollider;  // cachedHit's collider, kept past the step
    int _hoopCount = 0, _gravityCount = 0;

    Motorcycle_Controller();

    // --- driving input ----------------------------------------------------------------
    // The one input of every driver: speed -1..1, steer -1..1, brake and handbrake 0..1.
    void setValues(float inSpeed, float inSteer, float inBrake, float inHandBrake);
    // The player pressed brake: ends a running boost above level 1 and a drift.
    void useBrake(bool isHeld);
    // The race's rubber band.
    void setMotorPerformance(float inVal);
    int gear() const;
    void setGear(int value);
    bool accelerating() const;

    // --- boost ---------------------------------------------------------------------------
    void useNos(bool wasShake, bool driftOverride, bool airtimeOverride, bool takedownOverride, bool autoBoost);
    float boostFuel() const { return _boostFuel; }
    void setBoostFuel(float value);
    float boostTime() const { return _boostTime; }
    void setBoostTime(float value) { _boostTime = value; }
    bool boosting() const { return _boostTime > 0.0f; }
    void endBoost();
    void endDrift();

    // --- race, restore and world hooks -------------------------------------------------------
    void makeCompetitor(int racerID, int charID);
    // A restore that costs no life (falls, repairs, race put-backs).
    void nativeRestore();
    // The HUD reset button: only once a race has started, and it costs a life.
    void PressRestore();
    void registerBreakable(MonitorJoint* inJoint);
    void notifyBreakage(MonitorJoint* inJoint);
    void disableAI();
    bool isBearer() const { return _isBearer; }
    void setIsBearer(bool value) { _isBearer = value; }
    engine::Vector3 startPosition() const;
    void puffWheels();
    void hitMine() {}
    // Makes this vehicle the camera's target; `instant` hands it over at once.
    void sendToCamera(bool instant);
    void addMarker(bool isFriendly);
    void setInitialArrowConditions();

    // --- queries ---------------------------------------------------------------------------------
    bool isGrounded() const { return wheelFLdown || wheelFRdown || wheelRLdown || wheelRRdown; }
    bool isAllGrounded() const;
    std::vector<bool> checkWheelsGrounded() const { return {wheelFLdown, wheelFRdown, wheelRLdown, wheelRRdown}; }
    float skidValue() const;
    float getForwardSpeed() const;
    float getVerticalSpeed() const;
    float speedPercentClamped() const;
    float speedPercentClampedAbs() const;
    float twoSpeedClamped() const;
    bool isReversing() const;
    bool isCinematic() const;
    bool isFlashing() const;
    bool isOnRoad() const;
    bool isOnMud() const;
    float getRollDegrees() const;
    float getPitchDegrees() const;
    void setRollDegrees(float inDegrees);
    void addRollDegrees(float inDegrees);
    // A racer in a long jump (see the physics step).
    bool temporaryFlight() const;
    bool _in_hoop() const { return _hoopCount > 0; }
    bool _in_gravity() const { return _gravityCount > 0; }

    // The vehicle component on t or its nearest ancestor; null when none.
    static Motorcycle_Controller* getMCFromParent(const engine::Transform* t);
    static Motorcycle_Controller* getMCFromParent(const engine::GameObject* go);

    // --- component callbacks ---------------------------------------------------------------------------
    void start() override;
    void update() override;
    void fixedUpdate() override;
    void onTriggerEnter(engine::Collider* other) override;
    void onTriggerStay(engine::Collider* other) override;
    void onTriggerExit(engine::Collider* other) override;
    // A team car's knocks go to the running mission, as a team bike's do
    // (its motorbike component reports those): at most every 0.5 s, the
    // wait restarting only on a hit that counted.
    void onCollisionEnter(const engine::Collision& collision) override;
    float timeOfLastNotifiedHit = 0.0f;  // game time

    static void resetStatics();

private:
    void getSubParts();
    void updateDrift();
    void updateBoostSounds();
    void updateMarker();
    void restore(bool pressed, bool toStart);
    void spendFuel();
    void boostMessage(bool driftOverride, bool airtimeOverride, bool takedownOverride);
    // motorcycle_controller_step.cpp
    void assistCar(VehicleController& car);
    void correctInAir();
    void fly();
    bool stuntTrigger(engine::Collider* other);
    bool resetInWater();

    float _boostFuel = 0.2f;
    float _boostTime = 0.0f;
    bool _isBearer = false;
    engine::Vector3 _startPosition;
    // Inside "Water" with a reset still to go through (one in its cooldown
    // only frees the keys; the car would stay in the walled lake).
    bool waterResetPending_ = false;
};
