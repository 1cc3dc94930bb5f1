/*
 * Turns restore and crash reports into log lines and marker boxes, each behind its own switch. A
 * report first passes its cooldown, then is formatted as a name with a list of numbers, and may
 * leave a box under the logger's transform. The logger and the three box materials are static and
 * created on demand, and resetStatics lets go of them.
 */
#include "vehicles/crash_logger.h"

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"

engine::Handle<CrashLogger> CrashLogger::instance_;
engine::MaterialPtr CrashLogger::pink_, CrashLogger::blue_, CrashLogger::green_;

namespace {

using engine::Vector3;

// Two decimals per value: 1 and 2.5 become "||[[1.00||2.50||]]".
std::string numbers(std::initializer_list<float> values) {
    std::string text = "||[[";
    bool first = true;
    for (float v : values) {
        if (!first) text += "||";
        text += engine::toString(v, "F2");
        first = false;
    }
    return text + "||]]";
}

// The colour takes effect only when the slot is empty; later calls share the same material.
engine::MaterialPtr boxMaterial(engine::MaterialPtr& slot, engine::Color colour) {
    if (!slot) {
        slot = std::make_shared<engine::Material>("Diffuse");
        slot->setColor(colour);
    }
    return slot;
}

}  // namespace

// The new logger is stored by awake, not here, so awake must have run before the last line for the
// result to be non-null.
CrashLogger* CrashLogger::Instance() {
    if (!instance_) {
        engine::GameObject* holder = engine::GameObject::create("CrashLogger_Instance");
        engine::Object::dontDestroyOnLoad(holder);
        holder->addComponent<CrashLogger>();
    }
    return instance_.get();
}

// A second logger reports itself and leaves the first one registered.
void CrashLogger::awake() {
    if (instance_ && instance_.get() != this) {
        engine::Log::log("CrashLogger: Multiple Instances");
        return;
    }
    instance_ = this;
}

bool CrashLogger::registerRestore(int mode, Vector3 p, Vector3 f, Vector3 u, bool isCar) {
    const float now = engine::Time::time();
    // lastRestoreTime starts at 0, so with the default cooldown reports in the first 5 seconds of
    // game time are dropped too. The cooldown runs even with both outputs off.
    if (now < lastRestoreTime + restoreCooldown) return false;
    lastRestoreTime = now;
    // A car restored in mode 2 with its up vector pointing down gives "CarRestoredFlipped2"; an
    // up.y of exactly 0 also counts as flipped.
    const std::string name =
        std::string(isCar ? "Car" : "Bike") + (u.y > 0.0f ? "RestoredNormal" : "RestoredFlipped") + std::to_string(mode);
    const std::string text = numbers({p.x, p.y, p.z, f.x, f.y, f.z, u.x, u.y, u.z});
    if (useDebugLogging) engine::Log::log("|" + name + text);
    if (useDebugBoxes)
        debugPosition(p, Vector3::up, 1.0f,
                      u.y > 0.0f ? boxMaterial(pink_, engine::Color(0.8f, 0.2f, 0.4f, 1.0f))
                                 : boxMaterial(blue_, engine::Color(0.4f, 0.2f, 0.8f, 1.0f)));
    return true;
}

bool CrashLogger::registerCrash(int mode, Vector3 p, Vector3 f, float magnitude) {
    const float now = engine::Time::time();
    // A crash that is too weak returns before the time is stored, so it cannot hide a hard one
    // that follows.
    if (now < lastCrashTime + crashCooldown || magnitude < minCrashMagnitude) return false;
    lastCrashTime = now;
    const std::string name = "PlayerCrashed" + std::to_string(mode);
    const std::string text = numbers({p.x, p.y, p.z, f.x, f.y, f.z, magnitude});
    if (useDebugLogging) engine::Log::log("|" + name + "Mag: " + engine::toString(magnitude) + "  " + text);
    if (useDebugBoxes) debugPosition(p, f, magnitude, boxMaterial(green_, engine::Color(0.42f, 0.8f, 0.42f, 1.0f)));
    return true;
}

// Expects a unit direction. The box is stretched along its own z axis, which lookRotation turns
// towards the direction.
void CrashLogger::debugPosition(Vector3 position, Vector3 direction, float length, const engine::MaterialPtr& material) {
    engine::GameObject* box = engine::Primitives::create(engine::PrimitiveType::Cube, "CrashLogger_Box");
    box->transform()->setParent(transform(), true);
    box->transform()->setPosition(position);
    box->transform()->setRotation(engine::Quaternion::lookRotation(direction));
    box->transform()->setLocalScale({0.1f, 0.1f, length});
    // Ends 1 m beyond the spot.
    box->transform()->setPosition(box->transform()->position() - direction * (length * 0.5f) + direction);
    // The marker must not be something vehicles can hit.
    if (auto* collider = box->getComponent<engine::Collider>()) collider->setEnabled(false);
    if (auto* renderer = box->getComponent<engine::MeshRenderer>()) renderer->setSharedMaterial(material);
}

void CrashLogger::resetStatics() {
    instance_.reset();
    pink_.reset();
    blue_.reset();
    green_.reset();
}
