#pragma once
// CarMain: the layer between the player and the player's car. It sits on the
// root of every car template beside Motorcycle_Controller and
// VehicleController, and removes itself from computer-driven cars.
//
// Every frame (in this order): the reset cooldown runs down, the combo
// detector and the stunt read-out detector look at the car (two-wheel runs,
// drifts, jumps, flips, barrel rolls; car_main_stunts.cpp), and the touch
// buttons, the tilt and the keys become the four inputs of the vehicle's
// setValues. Only the player's vehicle takes the player's input: a layer on
// any other car (the garage preview) holds it still with (0, 0, 0, 1).
//
// resetVehicle puts the car back on its wheels, lifted clear or at a restore
// point, with a cooldown against repeated resets and a five-second
// protection that sends further resets back to the same spot.
//
// Class-wide: Instance (the player's layer; none while the player drives a
// bike) and accelerometerControls (the control scheme: true tilt, false touch).

#include <string>

#include "engine/math/vector3.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/transform.h"

class Motorcycle_Controller;
class VehicleController;

class CarMain : public engine::ComponentOf<CarMain> {
public:
    static engine::Handle<CarMain> Instance;
    static bool accelerometerControls;

    // The five driving keys (setKey).
    bool forwardButton = false, backwardButton = false, leftButton = false, rightButton = false,
         handbrakeButton = false;
    engine::Handle<Motorcycle_Controller> myController;
    engine::Handle<engine::Transform> thisTransform;
    engine::Handle<engine::Rigidbody> body;
    engine::Handle<VehicleController> m_Car;
    // Camera view points of this car (template data).
    engine::Handle<engine::Transform> dashTarget, followTarget;

    // Stunt detector state.
    int barrelRollPos = 0;  // 0..4
    int flipPos = 0;        // 0..4
    bool flipped = false;   // rolled upside down (140..220 degrees)
    bool leftWheelsStuntActive = false, rightWheelsStuntActive = false;
    bool jumpStuntActive = false;
    bool simpleStunts = false;
    bool combosEnabled = false;
    bool repairOnReset = true;
    engine::Vector3 lastCarPosition;
    bool gotLastPosition = false;
    float jumpDistanceTimer = 0.0f;  // m
    float rightWheelsDistance = 0.0f, leftWheelsDistance = 0.0f;
    float driftDistance = 0.0f;
    bool driftingActive = false;
    bool lastStuntWasDrift = false;
    bool wasBoosting = false;
    float lastWooHooTime = 0.0f;
    float jumpStartHeight = 0.0f;
    float highestJumpHeight = 0.0f;
    bool highJumpActive = false;
    bool justInAir = false;

    // Reset state.
    bool protectSpamRespawn = false;
    float secondsSpam = 5.0f;
    // Where the last reset put the car.
    engine::Vector3 lastSpawnPosition;
    float carResetCooldown = 0.0f;
    bool lastKeyWasJoypad = false;
    // True: the car accelerates by itself and the back key brakes and reverses.
    bool raceMode = true;

    // "forward", "backward", "left", "right" or "handbrake"; other names only
    // record where the key came from.
    void setKey(const std::string& key, bool state, bool inLastJoypad);
    void resetValues();
    // Returns whether the car was moved: a reset within the cooldown only
    // frees the keys (and tells the camera and missions).
    bool resetVehicle(bool toStart);
    // Hands the car's view points to the cameras.
    void sendToCamera();
    // m/s over the ground plane of the car.
    float getSpeed() const;
    bool isForwardDown() const { return forwardButton; }
    bool isBackwardDown() const { return backwardButton; }
    bool isLeftDown() const { return leftButton; }
    bool isRightDown() const { return rightButton; }
    bool isHandbrakedown() const { return handbrakeButton; }
    void createBonusText(const std::string& stuntName, float stuntTime);

    void start() override;
    void update() override;

    static void resetStatics();

private:
    void input();
    // car_main_stunts.cpp
    void comboDetector();
    void stuntDetector();
    // Returns a bit set of the flips and rolls seen (kBackFlip ...).
    int flipAndRollDetector(bool restore);
    float horizontalStep() const;
    void DoSpawnProtect();
    engine::Routine spawnProtect();

    bool reportedMissingViews_ = false;  // a missing camera view point is logged once
};
