#pragma once
// CPortal: a pair of portals. The player's car entering an armed start
// portal is put at its `target` (the exit), facing the exit's way and moving
// at the exit's forced speed, at least its minimum speed, or the speed it
// came with. The exit holds that heading and velocity for the 11 physics
// steps right after the teleport, grows into view over about 44 ticks and
// vanishes again.
//
// The hold runs from the grid's pass, not from the exit's tick: after a long
// teleport the exit's cell is out of range until the camera gets there, and
// late re-applications would yank the car back to where it arrived.

#include <vector>

#include "engine/audio/audio_source.h"
#include "world/c_object.h"

class CPortal : public engine::ComponentOf<CPortal, CObject> {
public:
    enum class CollectableState { state_ready = 0, state_regenerating = 1, state_null = 2 };

    static constexpr float kRearm = 1.0f;  // s after firing
    // Steps the exit re-applies the heading after the first: 11 in all.
    static constexpr int kReapplyFrames = 10;
    static constexpr float kFullScale = 1.5f;

    bool isStart = false;
    engine::Handle<CPortal> target;
    float resetTime = 0.0f;
    CollectableState state = CollectableState::state_ready;
    float outScale = 0.0f;
    // On an exit: the car gets an automatic boost on arrival when both are non-zero.
    float boostTime = 1.0f, boostMultiplier = 1.0f;
    // On an exit: leaving speed (m/s); 0 keeps the car's speed.
    float forcedExitSpeed = 0.0f;
    // On an exit: when non-zero, the least leaving speed if forcedExitSpeed is 0.
    float minimum_forcedExitSpeed = 0.0f;
    int reapply_frames = -1;
    engine::Handle<engine::AudioSource> mySource;
    engine::Vector3 cachedVelocity;
    engine::Vector3 cachedAngle;
    bool reapply_heading_on_next_frame = false;

    bool tickedKind() const override { return true; }
    void start() override;
    void Tick() override;
    void ResetObject() override;
    void onTriggerEnter(engine::Collider* other) override;

    void hidePortal();
    // Starts the exit's animation (bindable from the scene).
    void animate();

    // The velocity a car arriving at `velocity` leaves this exit with.
    engine::Vector3 leavingVelocity(engine::Vector3 velocity) const;

    // Runs one step of every exit's hold; the grid's pass calls it once per step.
    static void stepArrivals();
    static void resetStatics() { arrivals_.clear(); }

private:
    // One re-application of the cached heading and velocity to the player's car.
    bool reapplyStep();
    bool loggedNoTarget_ = false;
    static std::vector<engine::Handle<CPortal>> arrivals_;
};
