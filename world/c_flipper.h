#pragma once
// CFlipper: a launch pad. The player's car entering its trigger is thrown
// at forcedExitSpeed along the pad's forward axis, or towards targetObject
// when one is set; the pad slides 2 m forward while fired and re-arms at the
// first tick a second later. Only the player's car box fires it: a racer or
// a traffic car driving over it leaves it armed and the player alone.

#include "engine/audio/audio_source.h"
#include "engine/scene/game_object.h"
#include "world/c_object.h"

class CFlipper : public engine::ComponentOf<CFlipper, CObject> {
public:
    enum class CollectableState { state_ready = 0, state_regenerating = 1, state_null = 2 };

    static constexpr float kRearm = 1.0f;      // s after firing
    static constexpr float kExtension = 2.0f;  // m the fired pad slides forward

    CollectableState state = CollectableState::state_ready;
    engine::Handle<engine::GameObject> targetObject;
    float resetTime = 0.0f;
    // m/s; set in the scene. A pad without a usable speed does nothing.
    float forcedExitSpeed = 0.0f;
    float extensionDistance = 0.0f;
    float lastExtensionDistance = 0.0f;
    engine::Handle<engine::AudioSource> myClip;
    // Put the car on the pad's centre line before the launch.
    bool fixVehiclePosition = false;
    engine::Vector3 vector_from_angle;

    bool tickedKind() const override { return true; }
    void Tick() override;
    void ResetObject() override;
    void onTriggerEnter(engine::Collider* other) override;

private:
    bool loggedNoSpeed_ = false;
};
