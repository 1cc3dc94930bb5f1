/*
 * Turns keys, pad, touch buttons and tilt into throttle, steering, brake and handbrake for the
 * player's car each frame, and sets the car upright on a reset. start() must run first, because it
 * caches the controller and body that input() and resetVehicle() work on. Buttons set through
 * setKey() stay latched until another call, a reset or the touch release in input() clears them.
 * Resets share a spawn position and a protection flag with a timed routine, so repeated ones land
 * on one spot.
 */
#include "vehicles/car_main.h"

#include <cmath>

#include "core/game_manager.h"
#include "core/level_manager.h"
#include "core/screen_manager.h"
#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "engine/platform/input.h"
#include "engine/scene/time.h"
#include "hud/tilt_quat.h"
#include "races/race_handler.h"
#include "races/race_manager.h"
#include "vehicles/cam_smooth_follow.h"
#include "vehicles/camera_switch.h"
#include "vehicles/crash_logger.h"
#include "vehicles/motorcycle_controller.h"
#include "vehicles/vehicle_controller.h"
#include "vehicles/vehicle_damage.h"
#include "world/mission_manager.h"

using engine::Vector3;
namespace mathf = engine::mathf;

engine::Handle<CarMain> CarMain::Instance;
bool CarMain::accelerometerControls = true;

namespace {

// Seconds before the next reset is taken: after a lift, and after a reset to
// a restore point (long enough for the water that caused it to be left).
constexpr float kResetCooldown = 0.5f;
constexpr float kResetToStartCooldown = 3.0f;
const Vector3 kResetLift{0.5f, 1.6f, 0.5f};

float finiteOr0(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

void CarMain::start() {
    Motorcycle_Controller* vehicle = getComponent<Motorcycle_Controller>();
    myController = vehicle;
    body = getComponent<engine::Rigidbody>();
    m_Car = getComponent<VehicleController>();
    // An AI vehicle, or an object without a controller, drops this layer. The return must follow
    // at once, since the component is gone after destroyImmediate.
    if (!vehicle || vehicle->isAI) {
        engine::Object::destroyImmediate(this);
        return;
    }
    thisTransform = transform();
    // Only the player's own car speaks for the player; a layer on a garage
    // preview would otherwise take the name and drive on the player's keys.
    if (vehicle == Motorcycle_Controller::playerCar()) Instance = this;
}

void CarMain::setKey(const std::string& key, bool state, bool inLastJoypad) {
    // Recorded for unknown key names too; input() reads it to decide whether a held back key ends
    // with the touch.
    lastKeyWasJoypad = inLastJoypad;
    if (key == "forward") forwardButton = state;
    else if (key == "backward") backwardButton = state;
    else if (key == "left") leftButton = state;
    else if (key == "right") rightButton = state;
    else if (key == "handbrake") handbrakeButton = state;
}

void CarMain::resetValues() {
    forwardButton = backwardButton = leftButton = rightButton = handbrakeButton = false;
}

void CarMain::sendToCamera() {
    if ((!dashTarget || !followTarget) && !reportedMissingViews_) {
        reportedMissingViews_ = true;
        engine::Log::warning("CarMain: " + gameObject()->name() + " has no " +
                             (!dashTarget ? "dashTarget" : "followTarget") +
                             "; the cameras use the chase view for it");
    }
    CamSmoothFollow::nextCenterOfMass = transform();
    // Written even when empty, so a point left pending by another vehicle cannot pair with this
    // one's.
    CameraSwitch::nextDashTarget = dashTarget;
    CameraSwitch::nextFollowTarget = followTarget;
}

// Speed in the car's own forward-right plane: 3 forward and 4 sideways give 5, while motion along
// its up axis, such as a level fall, adds nothing.
float CarMain::getSpeed() const {
    engine::Rigidbody* rb = body.get();
    if (!rb) return 0.0f;
    const Vector3 v = rb->velocity();
    const float forward = Vector3::dot(v, transform()->forward());
    const float right = Vector3::dot(v, transform()->right());
    return std::sqrt(forward * forward + right * right);
}

void CarMain::update() {
    Motorcycle_Controller* vehicle = myController.get();
    if (vehicle && vehicle == Motorcycle_Controller::playerCar() && Instance.get() != this) Instance = this;
    carResetCooldown -= engine::Time::deltaTime();
    comboDetector();
    stuntDetector();
    input();
}

void CarMain::input() {
    Motorcycle_Controller* vehicle = myController.get();
    if (!vehicle) return;
    if (vehicle != Motorcycle_Controller::playerCar() || GameManager::playerInGarage() || !GameManager::playerInGame()) {
        vehicle->setValues(0.0f, 0.0f, 0.0f, 1.0f);
        return;
    }

    // The axis as it reads (keys eased in over a third of a second, a pad's
    // stick as it stands): the raw reading would turn any touch of a stick
    // into full lock.
    float s = mathf::clamp(finiteOr0(engine::Input::getAxis("Horizontal")), -1.0f, 1.0f);
    // With tilt controls on, the left and right buttons are ignored. The sign comes from xPos and
    // the size from weightedXPos; an xPos of exactly 0 keeps the axis value.
    if (!accelerometerControls) {
        if (leftButton) s = -1.0f;
        else if (rightButton) s = 1.0f;
    } else if (TiltQuat* tilt = TiltQuat::self.get()) {
        const float weighted = mathf::abs(finiteOr0(tilt->weightedXPos()));
        const float x = finiteOr0(tilt->xPos);
        if (x < 0.0f) s = -weighted;
        else if (x > 0.0f) s = weighted;
    }

    float h = handbrakeButton ? 1.0f : mathf::clamp01(finiteOr0(engine::Input::getAxis("Jump")));
    // A back key set by a touch is let go with the finger.
    if (!lastKeyWasJoypad && !engine::Input::getMouseButton(0) && engine::Input::touchCount() == 0)
        backwardButton = false;

    float t = 0.0f;
    float b = 0.0f;
    RaceHandler* race = RaceManager::currentRace.get();
    if (!raceMode) {
        t = forwardButton ? 1.0f : mathf::clamp01(finiteOr0(engine::Input::getAxis("Vertical")));
        b = backwardButton ? 1.0f : 0.0f;
    } else if (race && (race->myState == RaceHandler::RaceState::INIT || race->myState == RaceHandler::RaceState::INTRO)) {
        // Held at the start line.
        t = 0.0f;
        b = 0.0f;
        h = 1.0f;
    } else {
        // Race mode holds full throttle by itself, also when there is no current race; the forward
        // button is not read.
        t = 1.0f;
        b = backwardButton ? 1.0f : 0.0f;
    }

    engine::Rigidbody* rb = body.get();
    const float f = rb ? Vector3::dot(rb->velocity(), transform()->forward()) : 0.0f;
    // At forward speed 5 the back key turns t 1, b 1 into t 0, b 1. At 0.05, or when already
    // rolling backwards, it gives t -1, b 0, so the brake does not work against reverse.
    if (f > 0.1f) {
        // Rolling forward, the back key brakes.
        if (b > 0.0f) t = 0.0f;
    } else if (b > 0.0f) {
        // Stopped, it reverses.
        t = -b;
        b = 0.0f;
    }
    // Overwrites the controls on each update, so code that holds the car, as CameraKeys does for
    // its drone and free views, must disable this layer first.
    vehicle->setValues(t, s, b, h);
}

bool CarMain::resetVehicle(bool toStart) {
    resetValues();
    Motorcycle_Controller* vehicle = myController.get();
    const bool player = vehicle && vehicle == Motorcycle_Controller::playerCar();
    if (player) {
        CamSmoothFollow::stuckInWater = false;
        MissionManager::notifyFlip();
        if (toStart) CamSmoothFollow::setNewTargetFlag();
    }
    // The cooldown holds back only what follows: the buttons, the water flag, the flip notice and
    // the camera request have already been dealt with when this returns false.
    if (carResetCooldown > 0.0f) return false;

    engine::Transform* t = transform();
    // Registered before the move, so the entry gets the pose the car is leaving.
    CrashLogger::Instance()->registerRestore(Screen_Manager::currentlyStunt ? 0 : 1, t->position(), t->forward(), t->up(),
                                             true);
    carResetCooldown = toStart ? kResetToStartCooldown : kResetCooldown;

    if (toStart) {
        if (LevelManager::getNearestRestorePoint(t->position())) {
            if (protectSpamRespawn) {
                t->setPosition(lastSpawnPosition);
            } else {
                t->setPosition(LevelManager::lastRestorePoint);
                lastSpawnPosition = LevelManager::lastRestorePoint;
                DoSpawnProtect();
            }
        } else if (vehicle) {
            t->setPosition(vehicle->startPosition());
        }
    }

    if (engine::Rigidbody* rb = body.get()) {
        rb->setVelocity(Vector3::zero);
        rb->setAngularVelocity(Vector3::zero);
    }
    // Keeps the heading and drops pitch and roll.
    t->setLocalEulerAngles({0.0f, t->localEulerAngles().y, 0.0f});

    // DoSpawnProtect() raises the flag at once, so a restore point taken above comes through here
    // and gets no lift. Without protection (10, 2, 5) becomes (10.5, 3.6, 5.5), and further resets
    // while it runs return there instead of climbing 1.6 each time.
    if (protectSpamRespawn) {
        t->setPosition(lastSpawnPosition);
    } else {
        t->setPosition(t->position() + kResetLift);
        lastSpawnPosition = t->position();
        DoSpawnProtect();
    }

    if (repairOnReset)
        if (auto* damage = getComponent<VehicleDamage>()) damage->Repair();
    return true;
}

void CarMain::DoSpawnProtect() {
    engine::Log::log(std::string("I do spawn Protect:") + (protectSpamRespawn ? "True" : "False"));
    if (protectSpamRespawn) return;
    protectSpamRespawn = true;
    // The flag is already up, so one timer runs at a time and later resets do not extend it.
    startRoutine([this] { return spawnProtect(); });
}

engine::Routine CarMain::spawnProtect() {
    co_await engine::waitSeconds(secondsSpam);
    protectSpamRespawn = false;
}

void CarMain::resetStatics() {
    Instance.reset();
    accelerometerControls = true;
}
