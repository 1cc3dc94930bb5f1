/*
 * Moves, turns and zooms the chase camera behind the player's vehicle. fixedUpdate handles the
 * pose: it eases the drift offset, lets chase move the camera and tracking turn it, and may place
 * it directly behind a new target. lateUpdate takes over a queued target, runs the timer that
 * gives chase and tracking back after a switch, and eases the field of view. The switches, timer
 * and orbit angle are static and so shared between instances, while most smoothed values belong to
 * the instance. A switchCounter of -1 means that no timer is running.
 */
#include "vehicles/cam_smooth_follow.h"

#include <cmath>
#include <string>

#include "core/game_manager.h"
#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "hud/tilt_quat.h"
#include "menus/quib_purchase.h"
#include "races/competitor.h"
#include "races/race_manager.h"
#include "vehicles/camera_math.h"
#include "vehicles/car_main.h"
#include "vehicles/motorcycle_controller.h"

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;
using camera_math::factor;

engine::Handle<CamSmoothFollow> CamSmoothFollow::self;
engine::Handle<Transform> CamSmoothFollow::_thisTransform;
engine::Handle<engine::Rigidbody> CamSmoothFollow::_thisRigidBody;
bool CamSmoothFollow::trackingSwitch = true;
bool CamSmoothFollow::chaseSwitch = true;
bool CamSmoothFollow::allowOrbit = true;
float CamSmoothFollow::switchCounter = -1.0f;
engine::Handle<Transform> CamSmoothFollow::nextCenterOfMass;
bool CamSmoothFollow::newTargetFlag = false;
float CamSmoothFollow::orbitOffset = 0.0f;
float CamSmoothFollow::orbitAutoResetCountdown = -1.0f;
engine::Handle<engine::Rigidbody> CamSmoothFollow::rigidBodyOverride;
bool CamSmoothFollow::stuckInWater = false;

namespace {

bool finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Upside down in a gravity zone: the chase goes below the vehicle and the view rolls over.
bool upsideDownInGravity(const Motorcycle_Controller* car, Vector3 up) {
    return car && car->_in_gravity() && up.y < -0.1f;
}

}  // namespace

void CamSmoothFollow::resetStatics() {
    self.reset();
    _thisTransform.reset();
    _thisRigidBody.reset();
    trackingSwitch = true;
    chaseSwitch = true;
    allowOrbit = true;
    switchCounter = -1.0f;
    nextCenterOfMass.reset();
    newTargetFlag = false;
    orbitOffset = 0.0f;
    orbitAutoResetCountdown = -1.0f;
    rigidBodyOverride.reset();
    stuckInWater = false;
}

void CamSmoothFollow::awake() {
    // The first camera to wake claims self, and start hands it to the one that started last. The
    // cached transform and body below are overwritten by each awake.
    if (!self) self = this;
    _thisTransform = transform();
    _thisRigidBody = getComponent<engine::Rigidbody>();
    myCamera = getComponent<engine::Camera>();
}

void CamSmoothFollow::start() {
    self = this;
    stuckInWater = false;
}

void CamSmoothFollow::setTarget(Transform* t) {
    target_ = t;
    // Read and cleared by the next fixedUpdate that has a target.
    newTargetFlag = true;
}

// --- class-wide operations -------------------------------------------------------------------

void CamSmoothFollow::doIntro(engine::GameObject* posObject, engine::GameObject* /*lookObject*/) {
    orbitOffset = 0.0f;
    if (CamSmoothFollow* camera = self.get()) camera->orbitOffsetTarg = 0.0f;
    // This must come before chaseSwitch is cleared below, because switchFor returns without
    // setting the timer once that switch is off. The timer runs from 2.88 down to -1, so it takes
    // 3.88 seconds.
    switchFor(2.88f);
    trackingSwitch = false;
    chaseSwitch = false;
    Transform* camera = _thisTransform.get();
    if (camera && posObject)
        camera->setPositionAndRotation(posObject->transform()->position(), posObject->transform()->rotation());
}

// Pauses the chase for a time while tracking goes on turning the camera towards its target. A call
// made while the chase is already off is ignored, so a running timer keeps its time.
void CamSmoothFollow::switchFor(float inSwitchVal) {
    if (!chaseSwitch) return;
    chaseSwitch = false;
    switchCounter = inSwitchVal;
}

void CamSmoothFollow::countDown(float frameTime) {
    if (switchCounter <= -1.0f) return;
    switchCounter -= frameTime;
    // Both switches come back together, whichever of them was off. The limit is -1, not 0, so a
    // timer lasts one second longer than the value it was given.
    if (switchCounter <= -1.0f) {
        switchCounter = -1.0f;
        trackingSwitch = true;
        chaseSwitch = true;
    }
}

float CamSmoothFollow::fixAngle(float inAngle) { return engine::mathf::wrapAngle(inAngle); }

// Takes over a target queued in nextCenterOfMass and empties the handle, so each one is handled
// once. The timer is set to 0 rather than -1, which keeps fixedUpdate from placing the camera at
// once; with both switches on it glides across to the new target instead.
void CamSmoothFollow::checkForNewTarget() {
    Transform* next = nextCenterOfMass.get();
    if (!next) return;
    setTarget(next);
    nextCenterOfMass.reset();
    trackingSwitch = true;
    chaseSwitch = true;
    switchCounter = 0.0f;
}

bool CamSmoothFollow::isFollowing() const { return target_ && GameManager::playerInGame() && chaseSwitch; }
bool CamSmoothFollow::isTracking() const { return target_ && GameManager::playerInGame() && trackingSwitch; }

void CamSmoothFollow::updateDistances() {
    // The fields are overwritten below, so the scene's own values are saved on the first call and
    // serve as the fallback from then on.
    if (!haveSceneDistances_) {
        haveSceneDistances_ = true;
        sceneDistance_ = distance;
        sceneChaseHeight_ = m_camChaseHeight;
        sceneLookHeight_ = m_camLookheight;
    }
    const Motorcycle_Controller* car = Motorcycle_Controller::playerCar();
    // On the vehicle, -1 marks a value that is not set. A regularChaseDistance of 5 gives a
    // distance of 6; the two heights are not scaled but get m_camAdditionalHeight added.
    const bool own = car && car->regularChaseDistance != -1.0f;
    distance = own ? car->regularChaseDistance * 1.2f : sceneDistance_;
    m_camChaseHeight = (car && car->regularChaseHeight != -1.0f ? car->regularChaseHeight : sceneChaseHeight_) +
                       m_camAdditionalHeight;
    m_camLookheight = (car && car->regularLookHeight != -1.0f ? car->regularLookHeight : sceneLookHeight_) +
                      m_camAdditionalHeight;
}

// Returns the plain distance; the real work is on the orbit and the reversing flag. The flag makes
// the return to 0 happen once, when reversing ends, so later steps leave other orbit targets
// alone.
float CamSmoothFollow::overrideChaseDistance() {
    if (GameManager::playerInGame()) {
        const Motorcycle_Controller* car = Motorcycle_Controller::playerCar();
        if (car && car->isReversing()) {
            orbitOffsetTarg = 180.0f;
            returnCameraAfterReversing = true;
        } else if (returnCameraAfterReversing) {
            orbitOffsetTarg = 0.0f;
            returnCameraAfterReversing = false;
        }
    }
    return distance;
}

float CamSmoothFollow::defaultOrbit() const {
    if (GameManager::playerInGarage())
        if (Quib_Purchase* garage = Quib_Purchase::self.get()) return garage->defaultOrbit;
    return 0.0f;
}

// --- moving the camera -----------------------------------------------------------------------

void CamSmoothFollow::reportNonFinite(const char* what) {
    if (reportedNonFinite_) return;
    reportedNonFinite_ = true;
    engine::Log::warning(std::string("CamSmoothFollow: the ") + what +
                         " came out non-finite; the camera keeps its last finite value");
}

void CamSmoothFollow::movePosition(Vector3 p) {
    if (!finite(p)) return reportNonFinite("position");
    // _thisRigidBody is shared and may belong to another camera that woke later. Without the owner
    // check this camera would push that one's body instead of moving itself.
    if (engine::Rigidbody* body = _thisRigidBody.get(); body && body->gameObject() == gameObject())
        body->movePosition(p);
    else
        transform()->setPosition(p);
}

void CamSmoothFollow::moveRotation(Quaternion q) {
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w))
        return reportNonFinite("rotation");
    if (engine::Rigidbody* body = _thisRigidBody.get(); body && body->gameObject() == gameObject())
        body->moveRotation(q);
    else
        transform()->setRotation(q);
}

// --- the physics step ------------------------------------------------------------------------

void CamSmoothFollow::fixedUpdate() {
    Transform* t = target_.get();
    if (!t) return;
    const float dt = engine::Time::deltaTime();
    Motorcycle_Controller* car = Motorcycle_Controller::playerCar();
    driftOffset(dt, car);
    // Position and view are separate: inside a hoop the chase holds still while tracking keeps
    // turning the camera.
    if (isFollowing() && !(car && car->_in_hoop())) chase(dt, car);
    if (isTracking()) {
        if (allowOrbit) orbitUpdate(dt);
        tracking(dt, car);
    }
    // This runs last so that the placement overrides the moves made above. The flag is cleared
    // even when a running timer prevented the placement, so no late jump follows when the timer
    // ends.
    if (newTargetFlag && switchCounter <= -1.0f) placeBehindTarget();
    newTargetFlag = false;
}

// Eases driftyActual, which chase uses to shift the camera and tracking uses to shift the point
// looked at. Drifting pulls it along right * steer at rate 2; plain steering pulls it the other
// way at only 0.125. The caller must have checked target_, which is used here without a test.
void CamSmoothFollow::driftOffset(float dt, const Motorcycle_Controller* car) {
    const Vector3 right = target_->right();
    const float steer = car && std::isfinite(car->cachedInSteer) ? car->cachedInSteer : 0.0f;
    if (car && car->drifting) {
        driftyTarg = right * steer;
        driftyActual += (driftyTarg - driftyActual) * factor(dt * 2.0f);
    } else if (steer != 0.0f) {
        driftyTarg = -right * steer;
        driftyActual += (driftyTarg - driftyActual) * factor(dt * 0.125f);
    } else {
        // The step still eases towards the old target and clears it afterwards, so the return to
        // centre starts one step later.
        driftyActual += (driftyTarg - driftyActual) * factor(dt * 0.5f);
        driftyTarg = Vector3::zero;
    }
}

void CamSmoothFollow::chase(float dt, Motorcycle_Controller* car) {
    // Must come before the frame is filled, since it updates returnCameraAfterReversing, which is
    // read below.
    const float d = overrideChaseDistance();
    // A body destroyed under the camera leaves its handle empty: the override
    // falls back to the player's body, and with neither the camera holds.
    engine::Rigidbody* b = rigidBodyOverride.get();
    if (!b && car) b = car->body.get();
    if (!b) return;
    const Transform* bt = b->transform();
    ChaseFrame frame;
    frame.forward = bt->forward();
    frame.up = bt->up();
    frame.drift = driftyActual;
    frame.distance = d;
    frame.height = m_camChaseHeight;
    frame.upsideDownInGravity = upsideDownInGravity(car, frame.up);
    frame.reversing = returnCameraAfterReversing;
    frame.grounded = car && car->isGrounded();
    Vector3 offset;
    const ChaseCase which = chaseOffset(frame, offset);
    if (which == ChaseCase::UpsideDown || which == ChaseCase::Steep) {
        orbitOffsetTarg = 0.0f;
        returnCameraAfterReversing = false;
    }
    if (!finite(offset)) return reportNonFinite("chase offset");

    // Smoothing has two stages: the offset eases first, then the position eases towards the body
    // plus that offset, so a quick turn of the vehicle swings the camera round. The gain grows
    // with speed so that the camera keeps up: a factor of 4 at a speed fraction of 0.5 gives 3.
    lastRelativeVector += (offset - lastRelativeVector) * factor(m_vectorLerp * dt);
    const float speed = car ? car->speedPercentClampedAbs() : 0.0f;
    const float gain = car && std::isfinite(speed) ? m_cheeseFactor * speed + 1.0f : 1.0f;
    const Vector3 current = transform()->position();
    Vector3 next = current + (b->position() + lastRelativeVector - current) * factor(dt * gain);
    // In water the camera may still rise and move sideways, but it does not sink.
    if (stuckInWater && next.y < current.y) next.y = current.y;
    movePosition(next);
}

// Works out where the camera belongs relative to the body. The first matching case wins: upside
// down in gravity, reversing, steep ground, then the ordinary place behind. The result is the
// unsmoothed offset; chase does the easing.
CamSmoothFollow::ChaseCase CamSmoothFollow::chaseOffset(const ChaseFrame& in, Vector3& offset) {
    const Vector3 f = in.forward, up = in.up, drift = in.drift * 0.5f;
    const float d = in.distance;
    if (in.upsideDownInGravity && !in.reversing) {
        offset = (up * 2.0f - f - drift) * d - Vector3::up * in.height;
        return ChaseCase::UpsideDown;
    }
    if (in.reversing) {
        // The negative factor turns the backward direction round: with forward (0, 0, 1), no drift
        // and a distance of 5, the camera goes 7 units ahead of the vehicle, so it looks back at
        // it.
        offset = ((-f).normalized() - drift) * (-1.4f * d) + Vector3::up * in.height;
        return ChaseCase::Reversing;
    }
    // A forward y of 0.5 is a slope of 30 degrees, and 0.94 is about 70. On steep ground the
    // offset follows the vehicle's own up and forward instead of adding a world height.
    if (in.grounded && std::fabs(f.y) > 0.5f && std::fabs(f.y) > std::fabs(f.x)) {
        if (std::fabs(f.y) > 0.94f)
            offset = ((up - f).normalized() - drift) * (3.0f * d);
        else
            offset = ((up * 0.2f - f * 0.8f).normalized() - drift) * (2.0f * d);
        return ChaseCase::Steep;
    }
    // Forward is flattened first, so pitching does not raise or lower the camera: (0, 0.3, 0.95)
    // with distance 5, height 2 and no drift gives (0, 2, -5).
    offset = (-Vector3(f.x, 0.0f, f.z).normalized() - drift) * d + Vector3::up * in.height;
    return ChaseCase::Behind;
}

// Turns the camera towards a point above the target, shifted by the drift. Needs a target, which
// isTracking has checked.
void CamSmoothFollow::tracking(float dt, Motorcycle_Controller* car) {
    Transform* t = target_.get();
    // The target's body when it has one, else the target itself.
    const engine::Rigidbody* body = t->gameObject()->getComponent<engine::Rigidbody>();
    const Vector3 focus = (body ? body->position() : t->position()) + Vector3::up * m_camLookheight +
                          driftyActual * 2.0f;
    const Vector3 v = transform()->position() - focus;
    if (!finite(v)) return reportNonFinite("look direction");

    // A camera straight behind on -z has v = (0, 0, -5): atan2 gives -90 degrees, so the yaw is 90
    // - 90 = 0, facing +z.
    float yaw = -std::atan2(v.z, v.x) * engine::mathf::Rad2Deg - 90.0f;
    // Keeps the yaw continuous with the last one: after 80, a raw -265 becomes 95. The yaw is then
    // taken over as it is, while the pitch is eased.
    if (yaw - lerpYaw > 180.0f) yaw -= 360.0f;
    if (yaw - lerpYaw < -180.0f) yaw += 360.0f;
    lerpYaw = yaw;
    const float pitch = std::atan2(v.y, v.magnitude()) * engine::mathf::Rad2Deg;
    // This factor applies per physics step, without dt, so a different step length changes how
    // quickly pitch and roll settle.
    lerpPitch += factor(m_TrackingLerpFactor) * (pitch - lerpPitch);

    const Vector3 carUp = car && car->body ? car->body->transform()->up() : Vector3::up;
    upsidedowntarg = upsideDownInGravity(car, carUp) ? 180.0f : 0.0f;
    upsidedownval += factor(m_TrackingLerpFactor * 0.1f) * (upsidedowntarg - upsidedownval);

    TiltQuat* tilt = TiltQuat::self.get();
    if (CarMain::accelerometerControls && tilt && RaceManager::midRace() && trackingSwitch &&
        std::isfinite(tilt->weightedXPos())) {
        // A weighted tilt of 0.5 aims for 17.5 degrees of roll. As soon as one of the conditions
        // fails, both values drop to 0 without easing.
        tiltLerpTarg = tilt->weightedXPos() * 35.0f;
        tiltLerpActual += (tiltLerpTarg - tiltLerpActual) * factor(dt * 4.0f);
    } else {
        tiltLerpTarg = tiltLerpActual = 0.0f;
    }
    moveRotation(Quaternion::euler(lerpPitch, lerpYaw, upsidedownval - tiltLerpActual));
}

// Puts the camera straight behind the target without easing. The distances are refreshed first
// because they depend on the player's vehicle; a distance of 6 places the camera 14.4 units back.
void CamSmoothFollow::placeBehindTarget() {
    updateDistances();
    Transform* t = target_.get();
    Transform* camera = transform();
    const Vector3 at = t->position() - t->forward() * (2.4f * distance) + Vector3::up * m_camChaseHeight;
    if (!finite(at)) return reportNonFinite("placement");
    // The camera on its target would have no direction to look in: it keeps its turn.
    const Vector3 look = t->position() - at;
    const Quaternion turn = look.magnitude() > 1e-5f ? Quaternion::lookRotation(look) : camera->rotation();
    camera->setPositionAndRotation(at, turn);
    // The chase and tracking of this step have queued their moves already;
    // aim them at the placement too, or the step would carry the camera back.
    movePosition(at);
    moveRotation(turn);
}

// --- the frame -------------------------------------------------------------------------------

void CamSmoothFollow::lateUpdate() {
    const float dt = engine::Time::deltaTime();
    Motorcycle_Controller* car = Motorcycle_Controller::playerCar();
    if (!car) {
        // In fixedUpdate the orbit runs only through isTracking, which needs the player in the
        // game, so the garage is served here.
        if (GameManager::playerInGarage()) orbitUpdate(dt);
        return;
    }
    // Tracking off with the timer running is the state doIntro sets up; the camera then slides
    // slowly to its left from the intro position.
    if (!trackingSwitch && switchCounter > -1.0f) {
        Transform* camera = transform();
        camera->setPosition(camera->position() - camera->right() * (0.4f * dt));
    }
    checkForNewTarget();
    countDown(dt);
    fieldOfView(dt, car);
}

// Eases the view towards a target built from the default, the speed and the boost state. The
// caller guarantees a vehicle; car is used without a test.
void CamSmoothFollow::fieldOfView(float dt, Motorcycle_Controller* car) {
    engine::Camera* camera = myCamera.get();
    if (!camera) return;
    const float spc = car->speedPercentClamped();
    if (!std::isfinite(spc)) return reportNonFinite("speed fraction");
    float fov = 0.0f;
    if (GameManager::playerInGame() && spc >= m_FOVThreshhold) fov = std::fabs(spc) * m_CarspeedFOVMul;
    if (car->boosting() || !car->isAllGrounded()) {
        timeSinceBoost = 0.0f;
    } else {
        timeSinceBoost += dt;
        // After 3.2 seconds on the ground without boost the view narrows. With a default of 80 and
        // a speed part of 20 the target is 40, and the clamp below stops the camera at 50.
        if (timeSinceBoost > 3.2f) fov -= 60.0f;
    }
    fov += m_defaultFOV;
    const float current = camera->fieldOfView;
    float base = current;
    const Competitor* racer = car->competitor.get();
    const bool takedown = racer && racer->doingTakedown();
    if (takedown) {
        fov = 0.5f * m_defaultFOV;
        // Only the first frame of a takedown replaces the base, which makes the zoom a cut instead
        // of a glide: with a default and current view of 80 the base is 8, and the clamp lifts the
        // result to 50.
        if (!lastTakedown) base = 0.1f * m_defaultFOV;
    }
    lastTakedown = takedown;
    const float next = engine::mathf::clamp(base + (fov - current) * factor(dt * m_FOVSpeed), 50.0f, 144.0f);
    if (!std::isfinite(next)) return reportNonFinite("field of view");
    camera->fieldOfView = next;
}

// Updates the orbit angle from dragging in the garage, the automatic turn there, and the timed
// return to the default. The order matters: the countdown can end and the automatic turn begin in
// the same frame, and a drag is added last.
void CamSmoothFollow::orbitUpdate(float dt) {
    const bool inGarage = GameManager::playerInGarage();
    const Vector3 pointer = engine::Input::mousePosition();
    mouseDown = engine::Input::getMouseButton(0);
    if (!inGarage) {
        mouseDown = false;
    } else {
        // The garage's buttons along the bottom and the status line at the top are not the orbit.
        const float h = static_cast<float>(engine::Screen::height());
        if (pointer.y < 0.2f * h || pointer.y > 0.98f * h) mouseDown = false;
    }
    const float unscaled = engine::Time::unscaledDeltaTime();
    // The countdown waits while the button is held. It runs from 1.48 to -1, so the orbit returns
    // 2.48 seconds after the last drag, in unscaled time that ignores a slowed game clock.
    if (orbitOffsetTarg != 0.0f && orbitAutoResetCountdown > -1.0f && !mouseDown) {
        orbitAutoResetCountdown -= unscaled;
        if (orbitAutoResetCountdown <= -1.0f) {
            orbitAutoResetCountdown = -1.0f;
            orbitOffsetTarg = defaultOrbit();
            autoRotateyThingie = 0.0f;
        }
    }
    if (inGarage && orbitAutoResetCountdown <= -1.0f) {
        // Seconds are added as degrees, so the automatic turn makes one degree per second.
        autoRotateyThingie = std::fmod(autoRotateyThingie + unscaled, 360.0f);
        orbitOffsetTarg = autoRotateyThingie + defaultOrbit();
    }
    // Two held frames in a row are needed, because on the first one lastX still has the position
    // of an earlier press.
    if (mouseDown && lastMouseDown) {
        const float move = pointer.x - lastX;
        // Moves of 4 pixels or less in a frame do not turn the orbit; a move of 10 turns it by -5
        // degrees and restarts the countdown.
        if (std::fabs(move) > 4.0f) {
            orbitOffsetTarg += -0.5f * move;
            orbitAutoResetCountdown = 1.48f;
        }
    }
    if (mouseDown) lastX = pointer.x;
    orbitOffset += (orbitOffsetTarg - orbitOffset) * factor(dt * 0.44f);
    lastMouseDown = mouseDown;
}
