#include "vehicles/wheel_skidmarks.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"

namespace {
constexpr float kMarkWidth = 0.4f;  // m
}  // namespace

engine::Handle<engine::SkidMarks> WheelSkidmarks::sceneMarks_;

void WheelSkidmarks::start() {
    skidCaller = transform()->root()->gameObject();
    wheel_col = getComponent<engine::WheelCollider>();
    skidmarks = engine::Object::findKeptObjectOfType(sceneMarks_);
    if (!skidmarks) engine::Log::log("No skidmarks object found. Skidmarks will not be drawn");
}

void WheelSkidmarks::fixedUpdate() {
    const engine::WheelCollider* wheel = wheel_col.get();
    engine::SkidMarks* marks = skidmarks.get();
    engine::WheelHit hit;
    const bool grounded = wheel && wheel->getGroundHit(hit);
    const float slip = grounded ? std::fabs(hit.sidewaysSlip) : 0.0f;
    if (!marks || !(slip > startSlipValue) || !std::isfinite(slip)) {
        lastSkidmark = -1;
        return;
    }
    engine::Vector3 at = hit.point;
    // Ahead by two steps of travel: the mark is drawn where the wheel will be
    // when it shows, not a car's length behind it at speed.
    const engine::GameObject* root = skidCaller.get();
    if (const auto* body = root ? root->getComponent<engine::Rigidbody>() : nullptr)
        at += body->velocity() * (2.0f * engine::Time::fixedDeltaTime());
    lastSkidmark = marks->addSkidMark(at, hit.normal, slip * 0.5f, kMarkWidth, lastSkidmark);
}
