#pragma once
// The base of placed interactive world objects. The grid (CObjectManager)
// keeps every registered object; the kinds override the hooks they need.

#include "engine/scene/component.h"

namespace engine {
class Transform;
}

class CObject : public engine::ComponentOf<CObject> {
public:
    // Game-time seconds until which a racer has claimed this pickup; 0 when free.
    float reservedTime = 0.0f;
    int lastReservedBy = -1;

    // Back to the state the scene gave the object.
    virtual void RestoreMe() {}
    // Back to the start pose (traffic cars).
    virtual void ResetObject() {}

    // Within reach of the player's vehicle: a game manager, the player in game
    // with a vehicle, and closer than nearPlayerDistance to it.
    static bool s_isNearPlayer(const engine::Transform* inTransform);
    // Metres; the world grid's near-player cut-off.
    static constexpr float nearPlayerDistance = 180.0f;
    // Zombies switched on around the player (the HUD's debug label).
    static int activeZombieCount;
    static void resetStatics() { activeZombieCount = 0; }

    void awake() override;
    void onDestroy() override;
};
