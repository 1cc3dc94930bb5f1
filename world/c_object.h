#pragma once
// CObject: the base of every placed world object the grid shows, hides,
// ticks and resets (traffic cars, pads, portals, fences, coins, debris).
// The engine starts the object; its start step files it with
// CObjectManager under the grid cell of its position (or in the
// always-enabled list). Objects do not tick themselves: the manager's
// per-step pass calls showMesh on the objects of every cell and Tick on the
// shown objects of the cells in range.
//
// A kind that overrides Tick, ResetObject or secondaryCheck is a ticked kind
// (tickedKind() answers true for it): it gets showMesh every step and is
// reset when its cell expires while it is hidden. The others are static
// kinds, touched only when their cell changes state.
//
// Registration happens at start, not at awake, so the inactive templates the
// pools keep never join the grid.

#include <string>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine {
class Collider;
class Renderer;
class Rigidbody;
class SkinnedMeshRenderer;
class Transform;
}  // namespace engine

class Motorcycle_Controller;

class CObject : public engine::ComponentOf<CObject> {
public:
    enum class PickupState { state_ready = 0, state_regenerating = 1, state_fan_spinning = 2 };

    // Game time until which a computer-driven racer has claimed this pickup.
    float reservedTime = 0.0f;
    int lastReservedBy = -1;
    engine::Handle<engine::Transform> _thisTransform;
    engine::Handle<engine::Rigidbody> _body;
    bool m_destroyInMissionMode = false;
    // A pickup findNearestPickup may return.
    bool m_isCollectable = false;
    // Never culled: kept in the always-enabled list, not in a cell.
    bool m_alwaysEnabled = false;
    // The base tick bobs and turns the object.
    bool m_spins = false;
    bool m_mustDestroyOnClear = false;
    float spinVal = 0.0f;
    engine::Vector3 _startPos;
    engine::Vector3 _startRotation;  // local Euler angles, degrees
    engine::Handle<engine::Renderer> _renderer;
    bool isZombie = false;
    PickupState _state = PickupState::state_ready;
    engine::Handle<Motorcycle_Controller> _lastCar;
    engine::Handle<engine::SkinnedMeshRenderer> SMRenderer;
    bool _currentlyEnabled = false;
    bool _previouslyEnabled = false;
    bool firstMeshCall = true;
    int myGridValue = -1;
    int originalGridValue = -1;
    // The edges of its cell at registration (Y = world z).
    float lowBoundX = -1.0f, highBoundX = -1.0f, lowBoundY = 1.0f, highBoundY = 1.0f;

    // --- class-wide ------------------------------------------------------------------
    // Ticked objects shown now.
    static std::vector<engine::Handle<CObject>> activeZombieList;
    // The grid viewpoint (the current camera), written once per physics step.
    static float lastPlayerX, lastPlayerZ;
    static engine::Vector3 lastPlayerVec;
    // Squared radius of s_isNearPlayer: 40 m.
    static float _nearPlayerCutoff;

    // A game manager, the player in the game and a player vehicle.
    static bool goodToGo();
    // The transform exists, goodToGo holds and it lies strictly within 40 m
    // (in three dimensions) of the grid viewpoint.
    static bool s_isNearPlayer(const engine::Transform* inTransform);
    // Drops destroyed entries of activeZombieList and counts the rest.
    static int activeZombieCount();
    static void resetZombieList();

    // --- properties --------------------------------------------------------------------
    bool currentlyEnabled() const { return _currentlyEnabled || m_alwaysEnabled; }
    PickupState m_state() const { return _state; }
    void set_m_state(PickupState state) { _state = state; }
    engine::Vector3 getStartPosition() const { return _startPos; }

    // --- virtual operations, in slot order ----------------------------------------------------
    // Back to the state the scene gave it (static kinds, when the garage opens).
    virtual void RestoreMe() {}
    // Back to the start (ticked kinds whose cell expired while hidden; traffic at race start).
    virtual void ResetObject();
    virtual void PositionChanged() {}
    // Registration and the initial values; kinds that override it call this first.
    void start() override;
    // The collider belongs to the player's vehicle: its object is named
    // "Collider" or "CollidersBox" and the player car's transform lies above
    // it. Leaves that vehicle in _lastCar.
    virtual bool CarFromCollider(engine::Collider* collider);
    // Runs the spin when m_spins is set; kinds call this first.
    virtual void Tick();
    // Ticked kinds only: whether the object may be shown at all.
    virtual bool secondaryCheck() { return true; }
    // Decides and applies the shown state (doDebug has no effect); returns it.
    virtual bool showMesh(bool inVal, bool doDebug);
    // The shown state changed: sets the object's active state.
    virtual void stateChanged(bool currVal);

    // Whether this is a ticked kind; every kind that overrides Tick,
    // ResetObject or secondaryCheck answers true.
    virtual bool tickedKind() const { return false; }

    // The vehicle above the transform that is the player's car, or null.
    Motorcycle_Controller* getCarParent(const engine::Transform* inTransform) const;
    // Records the transform, start pose, body and renderer (part of start).
    void setInitialValues();

    // The object as the engine's log names it.
    std::string describe() const;

    static void resetStatics();

private:
    friend class CObjectManager;
    // Where the registry filed it: -2 nowhere, -1 the always-enabled list,
    // otherwise a cell. Finds double registrations without a list walk.
    int filedIn_ = -2;
    // The pass step in which the grid last handled it, so an object moved
    // into a later cell during a pass is not handled twice in that pass.
    long long handledStep_ = -1;
};
