/*
 * Runs a standing figure's visibility, facing, clips and voice from the player's position, which
 * CObjectManager's pass stores before it ticks objects. secondaryCheck gives the distance and view
 * test for showing it, and stateChanged switches its collider and marker to match. Tick then
 * offers the mission, turns the figure and picks a clip by distance band. Collisions and Tick
 * share anim, which names the clip taken to be playing, so a fright can interrupt a band's clip
 * and hand back to it.
 */
#include "world/c_start_player.h"

#include <cmath>

#include "core/sound_handler.h"
#include "core/state_manager.h"
#include "engine/math/mathf.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/render/camera.h"
#include "engine/scene/animation.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "vehicles/cam_effects.h"
#include "vehicles/motorcycle_controller.h"
#include "world/mission_handler.h"
#include "world/mission_log.h"
#include "world/mission_manager.h"
#include "world/mission_starter.h"

namespace {

constexpr const char* kFigureName = "visualbit";

float horizontalDistance(const engine::Vector3& at) {
    const float dx = CObject::lastPlayerX - at.x, dz = CObject::lastPlayerZ - at.z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

// Compared with the current player car on each call, so it turns false when the player changes
// vehicles, without waiting for a trigger exit.
bool CStartPlayer::carInside() const {
    return carInsideVehicle && carInsideVehicle.get() == Motorcycle_Controller::playerCar();
}

bool CStartPlayer::publiclyVisible() const { return currentlyEnabled() && gameObject()->activeInHierarchy(); }

float CStartPlayer::fixAngle(float angle) {
    // Infinity would keep the loops below running for ever, and NaN would pass straight through.
    // For finite input, 270 becomes -90, -190 becomes 170 and 180 stays.
    if (!std::isfinite(angle)) return 0.0f;
    while (angle > 360.0f) angle -= 360.0f;
    while (angle < 0.0f) angle += 360.0f;
    if (angle > 180.0f) angle -= 360.0f;
    return angle;
}

// With the default distances the middle limit is 20.7 m, so 1 m is band 0, 10 m band 1, 30 m band
// 2 and 40 m band 3.
int CStartPlayer::bandFor(float c) const {
    if (c < _minDistance) return 0;
    if (c < (_minDistance + _maxDistance) * 0.5f) return 1;
    if (c < _maxDistance) return 2;
    return 3;
}

// Without the named child the object itself is turned; animator() has no such fallback and gives
// null.
engine::Transform* CStartPlayer::figure() const {
    engine::Transform* t = transform()->find(kFigureName);
    return t ? t : const_cast<CStartPlayer*>(this)->transform();
}

engine::Animator* CStartPlayer::animator() const {
    engine::Transform* body = transform()->find(kFigureName);
    return body ? body->gameObject()->getComponent<engine::Animator>() : nullptr;
}

void CStartPlayer::crossFade(const std::string& clip, float fade) {
    // Stored even without an animator, so Tick sees the clip as chosen.
    anim = clip;
    if (engine::Animator* a = animator()) a->crossFade(clip, fade);
    else mission_log::once("giver clips", "CStartPlayer: a giver without an animator; it stands still");
}

bool CStartPlayer::trySound(bool hurt) {
    const float now = engine::Time::time();
    timeSinceSound = now - lastSoundTime;
    // Both sounds share one gap, so a greeting also silences a complaint for the next 5 s. A
    // refused sound does not restart the wait.
    if (MissionManager::currentMission || timeSinceSound <= kSoundGap) return false;
    lastSoundTime = now;
    SoundHandler::playClip(hurt ? SoundHandler::Sounds::ouch : SoundHandler::Sounds::hey);
    return true;
}

void CStartPlayer::start() {
    CObject::start();
    capColl = getComponent<engine::CapsuleCollider>();
    // The first greeting may come at once.
    lastSoundTime = -kSoundGap - 1.0f;
}

bool CStartPlayer::secondaryCheck() {
    if (!_thisTransform) return true;
    if (MissionManager::currentMission) return false;
    const engine::Vector3 at = _thisTransform->position();
    const float dx = lastPlayerX - at.x, dz = lastPlayerZ - at.z;
    const float squared = dx * dx + dz * dz;
    // Within 10 m the view direction is not asked, so it does not vanish when the player looks
    // away up close.
    if (squared < kNearShow * kNearShow) return true;
    if (squared > kFarShow * kFarShow) return false;
    const engine::Camera* camera = CamEffects::currentCamera.get();
    if (!camera) return false;
    const engine::Transform* eye = camera->transform();
    engine::Vector3 to = at - eye->position();
    // A camera on the very spot has no direction to normalise; the zero vector gives a dot of 0
    // and fails the test.
    to = to.magnitude() > 0.00001f ? to.normalized() : engine::Vector3();
    // 0.8 is the cosine of about 37 degrees, the widest angle off the view axis that still counts
    // as looking at it.
    return engine::Vector3::dot(eye->forward(), to) >= kInViewDot;
}

void CStartPlayer::stateChanged(bool currVal) {
    CObject::stateChanged(currVal);
    if (engine::CapsuleCollider* body = capColl.get()) body->setEnabled(currVal);
    if (engine::GameObject* marker = spinnyBit.get()) marker->setActive(currVal);
    // A hidden trigger reports no exit: whoever stood in it is gone.
    if (!currVal) {
        carInsideVehicle.reset();
        insideColliders_ = 0;
    }
}

void CStartPlayer::Tick() {
    CObject::Tick();
    if (!StateManager::shouldThingsTick()) return;
    MissionHandler* mission = myMission.get();
    if (!MissionManager::currentMission) MissionStarter::SetCurrent(this, mission);

    // The figure turns toward the player, faster the further it has to turn.
    const engine::Vector3 at = transform()->position();
    const float dt = engine::Time::fixedDeltaTime();
    engine::Transform* body = figure();
    // With x first, atan2 gives 0 along +z and 90 along +x, which fits a turn about the y axis.
    const float wanted = fixAngle(std::atan2(lastPlayerX - at.x, lastPlayerZ - at.z) * engine::mathf::Rad2Deg);
    const float current = fixAngle(body->localEulerAngles().y);
    // Wrapping the difference makes it turn the short way: wanted 170 and current -170 give 340,
    // which becomes -20.
    const float difference = fixAngle(wanted - current);
    // At the default turnSpeed and a 0.02 s step, a 90 degree gap turns 1.68 degrees, and the step
    // shrinks with the gap.
    body->setLocalEulerAngles({0.0f, current + difference / 180.0f * 4.0f * dt * turnSpeed, 0.0f});

    const int band = bandFor(horizontalDistance(at));
    inSweetSpot = band <= 1;
    // Only the step into the two nearest bands greets; standing there does not repeat it.
    if (inSweetSpot && !lastInSweetSpot) trySound(false);

    // The fright over, the clip queued behind it is the one playing.
    if (anim == kFrightClip && engine::Time::time() >= frightUntil_) anim = afterFright_;

    stateChangeTimer += dt;
    if (stateChangeTimer > kStateChangeGate && band != lastState) {
        // A clip that is already current is left running instead of starting over.
        if (anim != kBandClips[band]) crossFade(kBandClips[band], 0.3f);
        stateChangeTimer = kStateChangeGate;
    }
    lastState = band;
    lastInSweetSpot = inSweetSpot;
}

// Only the player's vehicle counts; it enters with several colliders, and is
// inside until the last of them leaves.
void CStartPlayer::onTriggerEnter(engine::Collider* other) {
    if (!other) return;
    Motorcycle_Controller* vehicle = Motorcycle_Controller::getMCFromParent(other->transform());
    if (!vehicle || vehicle != Motorcycle_Controller::playerCar()) return;
    // Colliders counted for another vehicle must not hold this one inside, so the count starts
    // afresh.
    if (vehicle != carInsideVehicle.get()) insideColliders_ = 0;
    carInsideVehicle = vehicle;
    ++insideColliders_;
}

void CStartPlayer::onTriggerExit(engine::Collider* other) {
    if (!other) return;
    Motorcycle_Controller* vehicle = Motorcycle_Controller::getMCFromParent(other->transform());
    // Checked against the stored vehicle, not the player's current one, so the count still drains
    // after the player changes vehicles.
    if (!vehicle || vehicle != carInsideVehicle.get()) return;
    if (--insideColliders_ <= 0) {
        insideColliders_ = 0;
        carInsideVehicle.reset();
    }
}

void CStartPlayer::onCollisionEnter(const engine::Collision& collision) {
    if (!currentlyEnabled()) return;
    const float speed = collision.relativeVelocity.magnitude();
    // Exactly 2.0 m/s does nothing and exactly 4.4 still frightens. Written as a negation, the
    // test also turns away a NaN speed.
    if (!(speed > kFrightMin && speed <= kFrightMax)) return;
    trySound(true);
    // Without this a second bump would save the fright itself as the clip to return to. The sound
    // comes earlier, so such a bump may still be heard.
    if (anim == kFrightClip) return;
    // The fright plays at once, then the band's clip comes back.
    const std::string back = anim;
    anim = kFrightClip;
    afterFright_ = back;
    frightUntil_ = engine::Time::time() + kFrightLength;
    if (engine::Animator* a = animator()) {
        a->crossFade(kFrightClip, 0.5f);
        // "idle" is only the starting value of anim and not one of the band clips, so there is
        // nothing to queue for it.
        if (back != "idle") a->crossFadeQueued(back, 0.5f);
    }
}
