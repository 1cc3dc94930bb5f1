// The motorbike's stunt check (jump distance and height, flips and barrel
// rolls for the stunt read-out), its reaction to collisions (mission hits,
// crash reports, the collision sound) and its reset, whose cooldown turns
// resets in quick succession into stronger ones.

#include "core/level_manager.h"
#include "core/screen_manager.h"
#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/wheel_collider.h"
#include "engine/scene/time.h"
#include "hud/mobile_hud_handler.h"
#include "vehicles/bike_control.h"
#include "vehicles/crash_logger.h"
#include "vehicles/motorcycle_controller.h"
#include "world/mission_manager.h"
#include "world/simple_bonus_handler.h"

using engine::Vector3;
namespace mathf = engine::mathf;

namespace {

// Jumps count from 15 m along the ground and are high from 8 m up; a bike
// slower than a crawl in the air is resting on something, not flying.
constexpr float kJumpFrom = 15.0f;
constexpr float kHighJumpFrom = 8.0f;
constexpr float kAirCrawl = 0.01f;  // m/s
// Collisions harder than this are crash reports; mission hits are taken at
// most this often.
constexpr float kCrashSpeed = 10.0f;  // m/s
constexpr float kHitInterval = 0.5f;  // s
const Vector3 kResetLift{0.5f, 1.6f, 0.5f};

int crashMode() { return Screen_Manager::currentlyStunt ? 0 : 1; }

}  // namespace

void BikeControl::reportFlip() {
    if (SimpleBonusHandler* bonus = SimpleBonusHandler::Instance.get()) bonus->registerJump(2, 1.0f, false, "");
}

void BikeControl::stuntCheck(Motorcycle_Controller& mc, engine::Rigidbody& rb) {
    SimpleBonusHandler* bonus = SimpleBonusHandler::Instance.get();
    if (!simpleStunts || carResetCooldown > 0.0f || !bonus) return;
    engine::Transform* t = transform();
    const Vector3 position = t->position();
    if (!gotLastPosition) {
        lastCarPosition = position;
        gotLastPosition = true;
    }
    const bool restore = mobileHUD_handler::pendingRestore;
    mobileHUD_handler::pendingRestore = false;
    const bool airborne = !mc.isGrounded();
    const bool onGround = !airborne;

    if (airborne && !restore && rb.velocity().magnitude() > kAirCrawl) {
        Vector3 step = position - lastCarPosition;
        step.y = 0.0f;
        jumpDistanceTimer += step.magnitude();
        jumpStuntActive = jumpDistanceTimer > kJumpFrom;
        if (jumpStuntActive) bonus->registerJump(0, jumpDistanceTimer, false, "");
    } else {
        if (jumpStuntActive) {
            bonus->finishedJump(0);
            jumpStuntActive = false;
        }
        jumpDistanceTimer = 0.0f;
    }

    if (airborne && !restore) {
        justInAir = true;
        const float height = position.y - jumpStartHeight;
        if (height > kHighJumpFrom || highestJumpHeight > kHighJumpFrom) highJumpActive = true;
        if (highJumpActive) {
            const Motorcycle_Controller* player = Motorcycle_Controller::playerCar();
            if (height > highestJumpHeight || (player && player->canFly)) highestJumpHeight = height;
            bonus->registerJump(1, highestJumpHeight, false, "");
        }
    }
    if (restore || onGround) {
        if (highJumpActive) {
            highJumpActive = false;
            bonus->finishedJump(1);
        }
        jumpStartHeight = position.y;
        highestJumpHeight = 0.0f;
        if (justInAir) {
            justInAir = false;
            bonus->finishedJump(2);
        }
    }

    // Euler angles as the engine reads them back: x within [0, 90] or [270, 360).
    const Vector3 angles = t->eulerAngles();
    const float p = angles.x;
    const float r = angles.z;
    if (restore) flipPos = 0;
    const bool upright = p < 35.0f || p >= 270.0f;
    if ((p < 35.0f && !flipped) || (p >= 270.0f && !restore && !flipped)) {
        if (flipPos == 4) reportFlip();
        flipPos = 1;
    } else if (upright && flipped) {
        if (flipPos == 3) reportFlip();
        flipPos = 2;
    } else {
        barrelRollPos = 0;
        if (flipPos == 2) flipPos = 4;
        else if (flipPos == 1) flipPos = 3;
    }
    if (restore) barrelRollPos = 0;
    if (r < 140.0f) {
        flipped = false;
        if (barrelRollPos == 4) reportFlip();
        barrelRollPos = 1;
    } else if (r > 220.0f) {
        flipped = false;
        if (barrelRollPos == 3) reportFlip();
        barrelRollPos = 2;
    } else {
        flipped = true;
        if (barrelRollPos == 2) barrelRollPos = 4;
        else if (barrelRollPos == 1) barrelRollPos = 3;
    }
    lastCarPosition = t->position();
}

void BikeControl::forgetJump(Vector3 position) {
    // A teleport is no jump: the paused check would otherwise take the move
    // for air travel on its first pass, and an upright reset for a roll.
    lastCarPosition = position;
    gotLastPosition = true;
    jumpDistanceTimer = 0.0f;
    jumpStuntActive = false;
    jumpStartHeight = position.y;
    highestJumpHeight = 0.0f;
    highJumpActive = false;
    justInAir = false;
    flipPos = 0;
    barrelRollPos = 0;
    flipped = false;
}

void BikeControl::onCollisionEnter(const engine::Collision& collision) {
    Motorcycle_Controller* mc = myController.get();
    const float now = engine::Time::time();
    if (mc && mc->isInTeam && now - timeOfLastNotifiedHit > kHitInterval)
        if (MissionManager::notifyHit(mc, collision)) timeOfLastNotifiedHit = now;

    engine::AudioSource* sound = bikeSounds.lowCrash.get();
    if (collision.contactCount() > 0) {
        const engine::ContactPoint& contact = collision.getContact(0);
        // A wheel's ray stands in for a collider in wheel contacts: they only sound.
        const bool wheelContact = contact.otherWheel || !contact.thisCollider || !contact.otherCollider;
        if (wheelContact) {
            if (sound) sound->play();
            return;
        }
        const float hardness = collision.relativeVelocity.magnitude();
        if (hardness > kCrashSpeed)
            CrashLogger::Instance()->registerCrash(crashMode(), contact.point, collision.relativeVelocity, hardness);
    }
    if (sound) sound->play();
}

bool BikeControl::resetVehicle(bool toStart) {
    engine::Transform* t = transform();
    engine::Rigidbody* rb = body_.get();
    bool moved = true;
    if (carResetCooldown > 0.0f) {
        const int n = cooldownCount;
        carResetCooldown = 1.0f;
        cooldownCount = n + 1;
        if (n == 2 || n == 3) {
            // The fourth reset in a row straightens the bike, the fifth also
            // takes it back to where it started.
            if (n == 3) t->setPosition(startPos);
            t->setLocalRotation(engine::Quaternion::identity());
            forgetJump(t->position());
            if (rb) {
                rb->setVelocity(Vector3::zero);
                rb->setAngularVelocity(Vector3::zero);
            }
            return true;
        }
        // The second and third do nothing more, except out of water: a reset
        // swallowed there would leave the bike in the lake.
        if (n < 2 && !toStart) return false;
    } else {
        cooldownCount = 0;
    }

    CrashLogger::Instance()->registerRestore(crashMode(), t->position(), t->forward(), t->up(), false);
    carResetCooldown = 1.0f;
    t->setLocalEulerAngles({0.0f, t->localEulerAngles().y, 0.0f});
    if (!toStart) {
        t->setPosition(t->position() + kResetLift);
    } else if (LevelManager::getNearestRestorePoint(t->position())) {
        t->setPosition(LevelManager::lastRestorePoint);
    } else if (Motorcycle_Controller* mc = myController.get()) {
        t->setPosition(mc->startPosition());
    } else {
        engine::Log::error("Bike: Nowhere to restore!");
        moved = false;
    }
    forgetJump(t->position());
    if (rb) {
        rb->setVelocity(Vector3::zero);
        rb->setAngularVelocity(Vector3::zero);
    }
    return moved;
}
