#include "tests/support/auto_driver.h"

#include <cmath>

#include "engine/math/mathf.h"
#include "engine/platform/input.h"
#include "engine/scene/transform.h"
#include "races/competitor.h"
#include "races/race_handler.h"
#include "races/race_manager.h"
#include "tests/support/game_harness.h"
#include "vehicles/motorcycle_controller.h"

namespace citydrive_test {

namespace {

// The pad's stick reads nothing below its dead zone; past it the value passes.
constexpr float kDeadZone = 0.2f;
// Race driving: metres from a waypoint at which the aim moves on to the next,
// m/s through a junction turn and round a bend, and the braking it plans with (m/s²).
constexpr float kSwitchDistance = 12.0f;
constexpr float kTightTurnSpeed = 11.0f;
constexpr float kBendSpeed = 20.0f;
constexpr float kBraking = 6.0f;

}  // namespace

void AutoDriver::followRoute(std::vector<engine::Vector3> route, size_t loopFrom, float reach) {
    route_ = std::move(route);
    followRace_ = false;
    routeIndex_ = 0;
    loopFrom_ = loopFrom < route_.size() ? loopFrom : 0;
    reach_ = reach;
    if (!route_.empty()) target_ = route_.front();
}

void AutoDriver::drive(int frames) {
    for (int i = 0; i < frames; ++i) {
        steer();
        game_.frame();
    }
}

bool AutoDriver::driveUntil(const std::function<bool()>& condition, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (condition()) return true;
        steer();
        game_.frame();
    }
    return condition();
}

bool AutoDriver::raceAim(engine::Vector3& target, float& limit) const {
    Motorcycle_Controller* car = Motorcycle_Controller::playerCar();
    Competitor* racer = car ? car->competitor.get() : nullptr;
    RaceHandler* race = RaceManager::lastRace.get();
    if (!racer || !race || !racer->nextWaypoint) return false;
    const engine::Vector3 here = car->transform()->position();
    // The centre line a few waypoints ahead.
    constexpr int kAhead = 4;
    engine::Vector3 points[kAhead + 1];
    points[0] = here;
    int count = 1;
    for (int k = 0; k < kAhead; ++k) {
        RaceWaypoint* w = race->getClosestWaypoint(here, racer->wrapWaypoint(racer->targetID + k), 0.0f,
                                                   RaceWaypoint::WaypointLocation::loc_center);
        if (!w) break;
        points[count++] = w->transform()->position();
    }
    if (count < 2) return false;
    // Towards the next waypoint; close to it, on to the one after.
    const bool close = count > 2 && (points[1] - here).magnitude() < kSwitchDistance;
    target = close ? points[2] : points[1];
    // Slow enough for every turn ahead, braking at about 6 m/s².
    limit = -1.0f;
    float along = 0.0f;
    for (int k = 1; k + 1 < count; ++k) {
        along += (points[k] - points[k - 1]).magnitude();
        engine::Vector3 a = points[k] - points[k - 1], b = points[k + 1] - points[k];
        a.y = b.y = 0.0f;
        if (a.magnitude() < 1e-3f || b.magnitude() < 1e-3f) continue;
        const float turn = engine::Vector3::angle(a, b);
        const float corner = turn > 25.0f ? kTightTurnSpeed : turn > 8.0f ? kBendSpeed : -1.0f;
        if (corner < 0.0f) continue;
        const float allowed = std::sqrt(corner * corner + 2.0f * kBraking * along);
        if (limit < 0.0f || allowed < limit) limit = allowed;
    }
    return true;
}

void AutoDriver::steer() {
    Motorcycle_Controller* car = Motorcycle_Controller::playerCar();
    if (!car) {
        release();
        return;
    }
    float limit = speedLimit_;
    if (followRace_) {
        engine::Vector3 aim;
        float raceLimit = -1.0f;
        if (raceAim(aim, raceLimit)) {
            target_ = aim;
            limit = raceLimit;
        }
    }
    const engine::Transform* t = car->transform();
    if (!route_.empty()) {
        engine::Vector3 left = route_[routeIndex_] - t->position();
        left.y = 0.0f;
        if (left.magnitude() < reach_) routeIndex_ = routeIndex_ + 1 < route_.size() ? routeIndex_ + 1 : loopFrom_;
        target_ = route_[routeIndex_];
    }
    engine::Vector3 to = target_ - t->position();
    to.y = 0.0f;
    engine::Vector3 heading = t->forward();
    heading.y = 0.0f;
    float stick = 0.0f;
    if (to.magnitude() > 1e-3f && heading.magnitude() > 1e-3f) {
        // Positive to the right, in the engine's left-handed frame.
        const engine::Vector3 a = heading.normalized(), b = to.normalized();
        const float angle = std::atan2(engine::Vector3::cross(a, b).y, engine::Vector3::dot(a, b)) * engine::mathf::Rad2Deg;
        stick = engine::mathf::clamp(angle / fullLockAngle_, -1.0f, 1.0f);
        // Small errors below the dead zone still get the least stick that counts.
        if (std::fabs(stick) < kDeadZone) stick = std::fabs(angle) < 1.5f ? 0.0f : (stick < 0 ? -kDeadZone : kDeadZone);
    }
    steering_ = stick;
    engine::Input::injectJoystickAxes(1, {stick, 1.0f});

    const bool tooFast = limit >= 0.0f && car->getForwardSpeed() > limit;
    if (tooFast != braking_) {
        braking_ = tooFast;
        if (tooFast)
            engine::Input::injectKeyDown(engine::KeyCode::S);
        else
            engine::Input::injectKeyUp(engine::KeyCode::S);
    }
}

void AutoDriver::release() {
    engine::Input::injectJoystickAxes(1, {0.0f, 0.0f});
    if (braking_) engine::Input::injectKeyUp(engine::KeyCode::S);
    braking_ = false;
    steering_ = 0.0f;
}

}  // namespace citydrive_test
