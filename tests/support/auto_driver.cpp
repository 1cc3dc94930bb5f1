#include "tests/support/auto_driver.h"

#include <cmath>

#include "engine/math/mathf.h"
#include "engine/platform/input.h"
#include "engine/scene/transform.h"
#include "tests/support/game_harness.h"
#include "vehicles/motorcycle_controller.h"

namespace citydrive_test {

namespace {

// The pad's stick reads nothing below its dead zone; past it the value passes.
constexpr float kDeadZone = 0.2f;

}  // namespace

void AutoDriver::followRoute(std::vector<engine::Vector3> route, size_t loopFrom, float reach) {
    route_ = std::move(route);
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

void AutoDriver::steer() {
    Motorcycle_Controller* car = Motorcycle_Controller::playerCar();
    if (!car) {
        release();
        return;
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

    const bool tooFast = speedLimit_ >= 0.0f && car->getForwardSpeed() > speedLimit_;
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
