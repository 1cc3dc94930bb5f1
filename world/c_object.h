#pragma once
// The base of placed interactive world objects. The grid (CObjectManager)
// keeps every registered object; the kinds override the hooks they need.
//
// Until the grid's per-step pass exists the hooks below are what the kinds
// build on: the pass asks a ticked kind's secondaryCheck through showMesh,
// which calls stateChanged on a change, ticks shown objects (Tick) and
// resets hidden ones whose cell expired (ResetObject).

#include "engine/math/vector3.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine {
class Rigidbody;
class Transform;
}

class CObject : public engine::ComponentOf<CObject> {
public:
    // Game-time seconds until which a racer has claimed this pickup; 0 when free.
    float reservedTime = 0.0f;
    int lastReservedBy = -1;
    engine::Handle<engine::Transform> _thisTransform;
    engine::Handle<engine::Rigidbody> _body;
    // Never culled.
    bool m_alwaysEnabled = false;
    engine::Vector3 _startPos;
    engine::Vector3 _startRotation;  // local Euler angles, degrees
    bool _currentlyEnabled = false;
    bool _previouslyEnabled = false;
    bool firstMeshCall = true;
    int myGridValue = -1;
    int originalGridValue = -1;

    // The grid viewpoint (the current camera), written once per physics step.
    static float lastPlayerX, lastPlayerZ;
    static engine::Vector3 lastPlayerVec;

    bool currentlyEnabled() const { return _currentlyEnabled || m_alwaysEnabled; }

    // Back to the state the scene gave the object.
    virtual void RestoreMe() {}
    // Back to the start pose (traffic cars).
    virtual void ResetObject() { reservedTime = 0.0f; }
    virtual void PositionChanged() {}
    // Records the start pose and body; kinds that override it call this first.
    void start() override;
    virtual void Tick() {}
    // Ticked kinds only: whether the object may be shown at all.
    virtual bool secondaryCheck() { return true; }
    // Decides and applies the shown state; returns it.
    virtual bool showMesh(bool inVal, bool doDebug);
    // The shown state changed: sets the object's active state.
    virtual void stateChanged(bool currVal);
    virtual bool tickedKind() const { return false; }
    void setInitialValues();

    // Within reach of the player's vehicle: a game manager, the player in game
    // with a vehicle, and closer than nearPlayerDistance to it.
    static bool s_isNearPlayer(const engine::Transform* inTransform);
    // Metres; the world grid's near-player cut-off.
    static constexpr float nearPlayerDistance = 180.0f;
    // Zombies switched on around the player (the HUD's debug label).
    static int activeZombieCount;

    void awake() override;
    void onDestroy() override;

    static void resetStatics();
};
