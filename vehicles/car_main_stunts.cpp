// The player car's stunt detectors: the combo detector (two-wheel runs,
// drifts, jumps, boosts, smashes, flips and rolls for the combo display) and
// the stunt read-out detector (jump distance and height, flips). Both share
// the position, jump and flip state, and both pause while a reset cools down.

#include "core/tt.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "engine/scene/time.h"
#include "hud/mobile_hud_handler.h"
#include "vehicles/car_main.h"
#include "vehicles/motorcycle_controller.h"
#include "vehicles/vehicle_controller.h"
#include "world/combo_handler.h"
#include "world/fence_collider.h"
#include "world/mission_manager.h"
#include "world/simple_bonus_handler.h"

using engine::Vector3;
namespace mathf = engine::mathf;

namespace {

// Each stunt has its own bit, so one detector pass can report a flip and a roll together: a back
// flip with a right roll is 1 | 4 = 5.
enum Stunt { kBackFlip = 1, kFrontFlip = 2, kRightRoll = 4, kLeftRoll = 8 };

// Two-wheel runs and drifts count from these distances (m); drift texts stop
// growing at the cap. Jumps count from 15 m, report to missions from 25 m,
// and a jump is high from 8 m.
constexpr float kTwoWheelsFrom = 5.0f;
constexpr float kDriftFrom = 15.0f;
constexpr float kDriftTextCap = 50.0f;
constexpr float kJumpFrom = 15.0f;
constexpr float kBigJumpForMission = 25.0f;
// Seconds between two notices, unlike the distances around it.
constexpr float kBigJumpNoticeEvery = 8.0f;
constexpr float kHighJumpFrom = 8.0f;

std::string metres(float value) { return engine::toString(value, "F2") + "m"; }

}  // namespace

// The callers in the combo detector pass metres as stuntTime, the same figure the text shows. With
// combos off or no combo handler the text is dropped.
void CarMain::createBonusText(const std::string& stuntName, float stuntTime) {
    if (!combosEnabled) return;
    if (Combo_Handler* combo = Combo_Handler::Instance.get()) combo->stuntRegister(stuntName, stuntTime);
}

// Distance over the ground since lastCarPosition was last written, with height left out: a move of
// (3, 10, 4) counts as 5 m, and a straight fall as 0.
float CarMain::horizontalStep() const {
    Vector3 d = transform()->position() - lastCarPosition;
    d.y = 0.0f;
    return d.magnitude();
}

// Two small state machines, one on pitch and one on roll, which count a stunt when the car leaves
// the half-way state on the far side. They must run on grounded passes too, so that the starting
// position is known at take-off. A restore clears both, so a half-finished turn from before it
// earns nothing.
int CarMain::flipAndRollDetector(bool restore) {
    engine::Transform* t = m_Car ? m_Car->transform() : transform();
    const Vector3 angles = t->eulerAngles();
    const float p = angles.x;
    const float r = angles.z;
    int seen = 0;
    if (restore) flipPos = 0;
    // flipPos is 1 when level and upright, 2 when level and upside down, 3 or 4 when nose down
    // after 1 or 2. Going 1, 3, 2 is a front flip and 2, 4, 1 a back flip. The flipped flag read
    // here still holds the previous pass's value, because the roll part below updates it.
    if ((p < 35.0f && !flipped) || (p >= 270.0f && !restore && !flipped)) {
        if (flipPos == 4) seen |= kBackFlip;
        flipPos = 1;
    } else if ((p < 35.0f || p >= 270.0f) && flipped) {
        if (flipPos == 3) seen |= kFrontFlip;
        flipPos = 2;
    } else {
        // Nose down past the level zone: the flip is half way.
        barrelRollPos = 0;
        // Clearing the roll state above matters because Euler roll jumps by half a turn as the
        // pitch passes the vertical. From 0 the upside-down branch below stays at 0, so that jump
        // is not taken for a barrel roll.
        if (flipPos == 2) flipPos = 4;
        else if (flipPos == 1) flipPos = 3;
    }
    if (restore) barrelRollPos = 0;
    // barrelRollPos is 1 below 140 degrees, 2 above 220, and 3 or 4 when upside down after 1 or 2.
    // Roll going 100, 180, 250 gives 1, 3 and then a left roll. Swaying from 5 to 355 goes
    // straight from 1 to 2 and counts nothing.
    if (r < 140.0f) {
        flipped = false;
        if (barrelRollPos == 4) seen |= kRightRoll;
        barrelRollPos = 1;
    } else if (r > 220.0f) {
        flipped = false;
        if (barrelRollPos == 3) seen |= kLeftRoll;
        barrelRollPos = 2;
    } else {
        // Upside down: the roll is half way.
        flipped = true;
        if (barrelRollPos == 2) barrelRollPos = 4;
        else if (barrelRollPos == 1) barrelRollPos = 3;
    }
    return seen;
}

// Measures one ground step per pass and offers it to each kind of run in turn. A run adds up
// silently until it passes its threshold, then refreshes its text every pass, and is finished once
// its conditions fail.
void CarMain::comboDetector() {
    Combo_Handler* combo = Combo_Handler::Instance.get();
    Motorcycle_Controller* vehicle = myController.get();
    if (!combosEnabled || carResetCooldown > 0.0f || !combo || !vehicle) return;
    // Makes the first step 0 instead of the distance from whatever lastCarPosition held before.
    if (!gotLastPosition) {
        lastCarPosition = transform()->position();
        gotLastPosition = true;
    }
    // Taken once and cleared. The early return above leaves it set, so a restore raised during the
    // cooldown is still seen on the first pass afterwards. That pass ends the running stunts and
    // keeps the jump in position out of their distances.
    const bool restore = mobileHUD_handler::pendingRestore;
    mobileHUD_handler::pendingRestore = false;
    if (!combo->comboRunning) lastStuntWasDrift = false;
    // Clearing the flag makes one fence hit count once.
    if (FenceCollider::pendingHit) {
        FenceCollider::pendingHit = false;
        combo->addHit();
    }
    // The list must hold at least four wheels, in the order front left, front right, rear left,
    // rear right.
    const std::vector<bool> w = vehicle->checkWheelsGrounded();
    const bool fl = w[0], fr = w[1], rl = w[2], rr = w[3];
    const bool airborne = !(fl || fr || rl || rr);
    const float d = horizontalStep();

    // On the landing pass jumpStuntActive is still true, since the jump block further down has not
    // closed it yet. A two-wheel run therefore starts one pass later, after the jump is finished.
    if (fl && rl && !fr && !rr && !restore && !jumpStuntActive) {
        leftWheelsDistance += d;
        // With 4.8 m covered, a step of 0.3 m gives 5.1 m and the first text, "Left Wheels 5.10m".
        // A run that ends sooner never reaches stuntFinish.
        leftWheelsStuntActive = leftWheelsDistance > kTwoWheelsFrom;
        if (leftWheelsStuntActive) {
            lastStuntWasDrift = false;
            createBonusText("Left Wheels " + metres(leftWheelsDistance), leftWheelsDistance);
        }
    } else {
        if (leftWheelsStuntActive) {
            combo->stuntFinish();
            leftWheelsStuntActive = false;
        }
        leftWheelsDistance = 0.0f;
    }

    // Only the start of a boost counts; wasBoosting keeps a long boost from being added on every
    // pass.
    if (vehicle->boostTime() > 0.0f && !wasBoosting) {
        lastStuntWasDrift = false;
        combo->addBoost();
    }
    wasBoosting = vehicle->boostTime() > 0.0f;

    if (fr && rr && !fl && !rl && !restore && !jumpStuntActive) {
        rightWheelsDistance += d;
        rightWheelsStuntActive = rightWheelsDistance > kTwoWheelsFrom;
        if (rightWheelsStuntActive) {
            lastStuntWasDrift = false;
            createBonusText("Right Wheels " + metres(rightWheelsDistance), rightWheelsDistance);
        }
    } else {
        if (rightWheelsStuntActive) {
            combo->stuntFinish();
            rightWheelsStuntActive = false;
        }
        rightWheelsDistance = 0.0f;
    }

    // lastStuntWasDrift blocks a new drift until another stunt clears it or the combo stops
    // running.
    if (fl && fr && rl && rr && vehicle->drifting && !restore && !lastStuntWasDrift && !jumpStuntActive) {
        driftDistance += d;
        driftingActive = driftDistance > kDriftFrom;
        if (driftingActive) {
            // The distance itself keeps growing: after 62 m the text and the value passed on both
            // stay at 50.
            const float shown = mathf::min(driftDistance, kDriftTextCap);
            createBonusText("Drift " + metres(shown), shown);
        }
    } else {
        if (driftingActive) {
            if (jumpStuntActive) engine::Log::error("OMG OMG OMG");
            // A second drift cannot follow a drift within one combo.
            lastStuntWasDrift = true;
            combo->stuntFinish();
            driftingActive = false;
        }
        driftDistance = 0.0f;
    }

    engine::Rigidbody* rb = body.get();
    const float speed = rb ? rb->velocity().magnitude() : 0.0f;
    // Without a rigidbody the speed is 0 and no jump is counted. jumpDistanceTimer holds metres,
    // not time.
    if (airborne && !restore && speed > 0.01f) {
        jumpDistanceTimer += d;
        jumpStuntActive = jumpDistanceTimer > kJumpFrom;
        if (jumpStuntActive) {
            lastStuntWasDrift = false;
            createBonusText("Jump " + metres(jumpDistanceTimer), jumpDistanceTimer);
        }
    } else {
        if (jumpStuntActive) {
            combo->stuntFinish();
            jumpStuntActive = false;
        }
        jumpDistanceTimer = 0.0f;
    }

    const int seen = flipAndRollDetector(restore);
    if (seen) lastStuntWasDrift = false;
    if (seen & kBackFlip) combo->addBackFlip();
    if (seen & kFrontFlip) combo->addFrontFlip();
    if (seen & kRightRoll) combo->addRightRoll();
    if (seen & kLeftRoll) combo->addLeftRoll();

    // Must come after the step has been measured, or the next pass would count the wrong distance.
    lastCarPosition = transform()->position();
}

// Feeds three read-out lines: 0 for jump distance, 1 for jump height and 2 for flips and rolls.
void CarMain::stuntDetector() {
    SimpleBonusHandler* readout = SimpleBonusHandler::Instance.get();
    Motorcycle_Controller* vehicle = myController.get();
    if (!simpleStunts || carResetCooldown > 0.0f || !readout || !vehicle) return;
    if (!gotLastPosition) {
        lastCarPosition = transform()->position();
        gotLastPosition = true;
    }
    const bool restore = mobileHUD_handler::pendingRestore;
    mobileHUD_handler::pendingRestore = false;
    const bool airborne = !vehicle->isGrounded();
    engine::Rigidbody* rb = body.get();
    const float speed = rb ? rb->velocity().magnitude() : 0.0f;
    const float height = transform()->position().y;

    if (airborne && !restore && speed > 0.01f) {
        jumpDistanceTimer += horizontalStep();
        jumpStuntActive = jumpDistanceTimer > kJumpFrom;
        if (jumpStuntActive) readout->registerJump(0, jumpDistanceTimer, false, "");
        const float now = engine::Time::time();
        // The time gap holds across jumps, and a single flight lasting longer than the gap can
        // notify again.
        if (jumpDistanceTimer > kBigJumpForMission && MissionManager::currentMission &&
            now - lastWooHooTime > kBigJumpNoticeEvery) {
            lastWooHooTime = now;
            MissionManager::notifyBigJump();
        }
    } else {
        if (jumpStuntActive) {
            readout->finishedJump(0);
            jumpStuntActive = false;
        }
        jumpDistanceTimer = 0.0f;
    }

    if (airborne && !restore) {
        justInAir = true;
        // jumpStartHeight is refreshed on each grounded pass, so this is the height above the
        // take-off point. Leaving the ground at 12 m and reaching 21 m gives 9 m, which is a high
        // jump.
        const float above = height - jumpStartHeight;
        if (above > kHighJumpFrom || highestJumpHeight > kHighJumpFrom) highJumpActive = true;
        if (highJumpActive) {
            Motorcycle_Controller* player = Motorcycle_Controller::playerCar();
            // The read-out keeps the peak while the car falls. When the player's vehicle can fly
            // it follows the current height instead, down as well as up.
            if (above > highestJumpHeight || (player && player->canFly)) highestJumpHeight = above;
            readout->registerJump(1, highestJumpHeight, false, "");
        }
    } else {
        if (highJumpActive) {
            highJumpActive = false;
            readout->finishedJump(1);
        }
        // A restore in mid-air also lands here, so height is then measured from the restored
        // place.
        jumpStartHeight = height;
        highestJumpHeight = 0.0f;
        if (justInAir) {
            justInAir = false;
            readout->finishedJump(2);
        }
    }

    const int seen = flipAndRollDetector(restore);
    for (int bit : {kBackFlip, kFrontFlip, kRightRoll, kLeftRoll})
        if (seen & bit) readout->registerJump(2, 1.0f, false, "");

    lastCarPosition = transform()->position();
}
