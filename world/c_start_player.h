#pragma once
// CStartPlayer: a mission giver standing on a sidewalk, one per mission (the
// mission's "personpoint" child). A ticked kind of the world-object grid:
// shown within 10 m of the player, or within 80 m while the camera looks at
// it, and never while a mission runs. While shown it offers its mission to
// the mission HUD, turns its figure toward the player and plays the clip of
// the player's distance band (talk, wave, dance, idle); a bump at walking
// pace frightens it.
//
// The object itself does not turn: it carries the pull-over trigger over
// the kerb lane, which must stay along the street. The figure is its
// "visualbit" child (an Animator on it plays the clips).
//
// Its voice: while no mission runs it greets the player on arrival and
// complains when bumped, each at most every kSoundGap seconds. (The
// registry plays mission sounds only for a running mission.)

#include <string>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "world/c_object.h"

class MissionHandler;
class Motorcycle_Controller;
namespace engine {
class Animator;
class CapsuleCollider;
class GameObject;
class Transform;
}  // namespace engine

class CStartPlayer : public engine::ComponentOf<CStartPlayer, CObject> {
public:
    // The clips of the distance bands, nearest first, and the bump's.
    static constexpr const char* kBandClips[4] = {"female_talk1", "female_ahoy!!", "female_dance happy",
                                                  "female_Idle"};
    static constexpr const char* kFrightClip = "female_fright";
    static constexpr float kFrightLength = 1.0f;  // s: the clip and its fade back
    // Bumps between these impact speeds frighten it (m/s, above / at most).
    static constexpr float kFrightMin = 2.0f, kFrightMax = 4.4f;
    static constexpr float kSoundGap = 5.0f;  // s
    // Animation changes wait this long after the last one.
    static constexpr float kStateChangeGate = 0.8f;  // s
    // The grid shows it within the near radius, and up to the far one while in view.
    static constexpr float kNearShow = 10.0f, kFarShow = 80.0f;  // m
    static constexpr float kInViewDot = 0.8f;

    float turnSpeed = 42.0f;
    engine::Handle<MissionHandler> myMission;
    float _maxDistance = 40.0f, _minDistance = 1.4f;  // m
    std::string anim = "idle";
    bool inSweetSpot = false, lastInSweetSpot = false;
    float stateChangeTimer = 0.0f;
    int lastState = -1;
    engine::Handle<engine::GameObject> spinnyBit;
    engine::Handle<engine::CapsuleCollider> capColl;
    float lastSoundTime = 0.0f, timeSinceSound = 0.0f;
    // The vehicle inside the pull-over trigger; counts only while it is the player's.
    engine::Handle<Motorcycle_Controller> carInsideVehicle;

    bool carInside() const;
    // Whether the player can see it now: its figure drawn by the grid.
    bool publiclyVisible() const;
    // Wraps into (-180, 180].
    static float fixAngle(float angle);
    // The distance band of a horizontal distance: 0 nearest .. 3.
    int bandFor(float distance) const;

    void start() override;
    void Tick() override;
    bool secondaryCheck() override;
    void stateChanged(bool currVal) override;
    bool tickedKind() const override { return true; }
    void onTriggerEnter(engine::Collider* other) override;
    void onTriggerExit(engine::Collider* other) override;
    void onCollisionEnter(const engine::Collision& collision) override;

private:
    engine::Animator* animator() const;
    engine::Transform* figure() const;
    void crossFade(const std::string& clip, float fade);
    // The giver's own voice, spaced by kSoundGap; nothing while a mission runs.
    bool trySound(bool hurt);
    int insideColliders_ = 0;
    std::string afterFright_;
    float frightUntil_ = 0.0f;
};
