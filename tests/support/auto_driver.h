#pragma once
// AutoDriver: drives the player's car through injected input only, the way
// a player with a game pad would: the left stick steers ("Horizontal") and
// pushes the throttle ("Vertical", read outside race mode only), and the
// back key (S) brakes when the car is faster than the speed limit. It aims at
// one target point on the ground, or in a race at the player's racer's next
// two waypoints, slowing for the turns a few waypoints ahead; each frame it
// looks at the car, sets the inputs and runs the frame.
//
//   AutoDriver driver(game);
//   driver.aimAt({700, 0, 494.5f});
//   driver.drive(600);
//
//   driver.followRace();
//   game.runUntil([] { return Quib_Eval::doingEval; }, 30000);  // with driver.step() each frame

#include <functional>

#include <cstddef>
#include <vector>

#include "engine/math/vector3.h"

namespace citydrive_test {

class GameHarness;

class AutoDriver {
public:
    explicit AutoDriver(GameHarness& game) : game_(game) {}
    ~AutoDriver() { release(); }

    void aimAt(engine::Vector3 target) {
        route_.clear();
        target_ = target;
        followRace_ = false;
    }
    // Aims along the race the player's car is in (its racer's waypoints).
    void followRace() {
        route_.clear();
        followRace_ = true;
    }
    // Drives round the points in order, aiming at the next one once the car
    // is within reach metres (on the ground plane) of the one it aims at;
    // after the last it goes on from point loopFrom.
    void followRoute(std::vector<engine::Vector3> route, size_t loopFrom = 0, float reach = 12.0f);
    // The route point it aims at now.
    size_t routeIndex() const { return routeIndex_; }
    // m/s; the back key brakes above it. Negative: no limit.
    void setSpeedLimit(float metresPerSecond) { speedLimit_ = metresPerSecond; }
    // Degrees of heading error that give a full stick.
    void setFullLockAngle(float degrees) { fullLockAngle_ = degrees; }

    void drive(int frames);
    // Sets this frame's inputs without running it (for a test's own frame loop).
    void step() { steer(); }
    // Runs frames while driving until the condition holds; false if it never did.
    bool driveUntil(const std::function<bool()>& condition, int maxFrames);
    // Centres the stick and lets go of the back key.
    void release();

    // The stick value it last set, -1 .. 1.
    float steering() const { return steering_; }

private:
    void steer();
    // The aim point and speed limit from the racer's next waypoints; false outside a race.
    bool raceAim(engine::Vector3& target, float& limit) const;

    GameHarness& game_;
    engine::Vector3 target_;
    std::vector<engine::Vector3> route_;
    size_t routeIndex_ = 0, loopFrom_ = 0;
    float reach_ = 12.0f;
    float speedLimit_ = -1.0f;
    bool followRace_ = false;
    float fullLockAngle_ = 30.0f;
    float steering_ = 0.0f;
    bool braking_ = false;
};

}  // namespace citydrive_test
