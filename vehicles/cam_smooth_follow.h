#pragma once
// The chase camera; its class-wide state is written by races, menus and
// vehicles. Until the chase camera proper is built this is a plain follow: it
// takes the target a vehicle hands in (nextCenterOfMass) and trails it from
// behind and above while the player is in the game, so free play can be seen.

#include "engine/physics/rigidbody.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/transform.h"

class CamSmoothFollow : public engine::ComponentOf<CamSmoothFollow> {
public:
    static engine::Handle<CamSmoothFollow> self;
    // A body the camera follows instead of the player's vehicle; none normally.
    static engine::Handle<engine::Rigidbody> rigidBodyOverride;
    // A new target handed in by a vehicle, picked up on the next frame.
    static engine::Handle<engine::Transform> nextCenterOfMass;
    // The player's vehicle is in water: the camera must not move down.
    static bool stuckInWater;
    static bool newTargetFlag;

    engine::Handle<engine::Transform> target;
    // Metres behind and above the target, and the look-at height.
    float followDistance = 7.5f;
    float followHeight = 3.0f;
    float lookHeight = 1.2f;
    // 1/s: how fast the camera closes on its wanted place.
    float followRate = 6.0f;

    static void setNewTargetFlag() { newTargetFlag = true; }
    // Takes a handed-in target at once.
    void checkForNewTarget();
    // The race intro's shot: from posObject, looking at lookObject, until the
    // intro hands the camera to the player's vehicle. Either may be null.
    static void doIntro(engine::GameObject* posObject, engine::GameObject* lookObject);

    void awake() override;
    void start() override;
    void lateUpdate() override;

    static void resetStatics();

private:
    bool snapNext_ = true;
};
