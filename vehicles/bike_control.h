#pragma once
// The motorbike model; Instance names the player's bike. Until it is built
// it holds the values the vehicle component reads and writes, and its
// operations do nothing.

#include <string>

#include "engine/math/vector3.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/transform.h"

class BikeControl : public engine::ComponentOf<BikeControl> {
public:
    static engine::Handle<BikeControl> Instance;

    bool isAI = false;
    // The input block of a computer driver.
    float AI_ACCEL = 0.0f;
    float AI_STEER = 0.0f;
    float AI_BRAKE = 0.0f;
    float AI_HANDBRAKE = 0.0f;
    float bikePower = 0.0f;
    int currentGear = 0;
    float skidVolume = 0.0f;
    float speed = 0.0f;  // km/h
    bool forwardButton = false;

    void awake() override { Instance = this; }

    // A touch or desktop driving key.
    void setKey(const std::string& /*key*/, bool /*state*/, bool /*inLastJoypad*/) {}
    // Publishes the bike's camera targets.
    void sendToCamera() {}
    // Back on the wheels where it stands (a restore).
    void Reload() {}
    // Returns whether the bike was moved (a reset in its cooldown is not).
    bool resetVehicle(bool /*toStart*/) { return true; }
    engine::Vector3 frontWheelPosition() const { return transform()->position(); }
    engine::Vector3 rearWheelPosition() const { return transform()->position(); }

    static void resetStatics() { Instance.reset(); }
};
