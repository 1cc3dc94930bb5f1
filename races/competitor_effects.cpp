// What a racer does besides driving: the race share and the opponents'
// place offsets, the positions and the rubber band, the crash cinematic and
// the roll-over check, the blinking after a put-back, takedowns with their
// slow motion, and the lessons of the first race.

#include <cmath>
#include <string>

#include "core/frame_ticker.h"
#include "core/game_manager.h"
#include "core/sound_handler.h"
#include "core/tt.h"
#include "engine/math/mathf.h"
#include "engine/math/random.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "hud/instructor.h"
#include "menus/quib_eval.h"
#include "races/competitor.h"
#include "races/race_handler.h"
#include "races/race_manager.h"
#include "races/race_math.h"
#include "vehicles/health_system.h"
#include "vehicles/motorcycle_controller.h"
#include "world/puff.h"

using engine::Vector3;
namespace mathf = engine::mathf;

namespace {

// Seconds of game time between two place-offset draws.
constexpr float kOffsetPeriod = 8.0f;
// Impacts: scenery hit harder than this breaks the car; a car rammed harder is taken down.
constexpr float kSceneryCrash = 22.0f;
constexpr float kTakedownImpact = 12.0f;
constexpr float kCinematicSpin = 400.0f;  // rad/s per axis, before the body's own cap
constexpr float kSlowScale = 0.25f;
constexpr float kLessonScale = FrameTicker::frozenScale;
// Unscaled seconds a lesson waits for its action.
constexpr float kLessonTimeout = 8.0f;
constexpr float kDriftLessonTimeout = 5.0f;

Competitor* playerRacer(const RaceHandler* race) { return race ? race->playerRacer() : nullptr; }

// Matches by substring and is case-sensitive: "red_car" and "car_02" count as cars, a plain "car"
// does not. onCollisionEnter rests on this to tell a rival from a loose prop, so renaming a
// vehicle object can switch its takedowns off.
bool isCarName(const std::string& name) {
    return name.find("_car") != std::string::npos || name.find("car_") != std::string::npos;
}

}  // namespace

// --- race share, offsets, positions, the rubber band ----------------------------------------------------

void Competitor::updatePercent() {
    // The handler supplies the highest waypoint index and MAX_LAPS the number of laps. Without a
    // race both shares keep their last values.
    RaceHandler* race = RaceManager::lastRace.get();
    if (!race) return;
    percentFinished = race_math::raceShare(currentID, race->highestWaypointIndex(), RaceManager::MAX_LAPS);
    // The player's share stays at 0 until the race is in its middle or outro. updateOffset feeds
    // it to the range of the opponents' place offsets.
    if (isPlayerVehicle()) playerPercentFinished = RaceManager::midOrOutro() ? percentFinished : 0.0f;
}

// Refreshes the share on every call, but draws a new place offset for opponents alone and at most
// once per period.
void Competitor::updateOffset() {
    updatePercent();
    if (isPlayerVehicle() || !RaceManager::lastRace) return;
    const float now = engine::Time::time();
    // -1 means no draw yet, so the first call draws at once. After a draw at 10 s, the next comes
    // on the first call later than 18 s.
    if (lastOffsetUpdateTime != -1.0f && !(now - lastOffsetUpdateTime > kOffsetPeriod)) return;
    lastOffsetUpdateTime = now;
    // 0 means undecided. The racer gets 1 or 2 with even odds once and keeps it, so later draws
    // use the same kind of range.
    if (raceType == 0) raceType = engine::Random::value() < 0.5f ? 1 : 2;
    const race_math::OffsetRange range = race_math::offsetRange(raceType, currentID, playerPercentFinished);
    myOffset = engine::Random::range(range.lo, range.hi);
}

// Sets the power factor that holds an opponent near its wanted place. The player's call
// recalculates the positions for the whole field, and opponents read those results, so they work
// with the order as of the player's last call.
void Competitor::calculatePositionAndElasticity() {
    // Starts from the neutral factor, so each early return below leaves a multiplier of 1 rather
    // than an old one.
    elastic_AI_multiplier = 1.0f;
    RaceHandler* race = RaceManager::lastRace.get();
    if (!race) return;
    if (isPlayerVehicle()) {
        RaceManager::recalculatePositions();
        return;
    }
    Motorcycle_Controller* mc = myController.get();
    if (!mc) return;
    race_math::BandInput in;
    in.myID = myID;
    in.ownPosition = RaceManager::getPositionForCompetitor(myID);
    in.playerPosition = RaceManager::getPositionForCompetitor(0);
    in.offset = myOffset;
    in.computerDriven = m_AIEnabled;
    // Set in the first race until the first boost lesson is done, and in any race while doingEval
    // is on.
    in.crawl = (RaceManager::isFirstRace && !RaceManager::doneBoostExample) || Quib_Eval::doingEval;
    in.targetID = targetID;
    in.raceNumber = race->raceNumber;
    if (!mc->isAI) {
        // A vehicle the computer does not control keeps its own power.
        if (m_AIEnabled) elastic_AI_multiplier = race_math::placeFactor(in.ownPosition, in.playerPosition, myOffset);
        return;
    }
    elastic_AI_multiplier = race_math::bandFactor(in);
    // Scales the original performance, not the current one, so repeated calls do not compound: a
    // factor of 1.1 applied twice still gives 1.1 times the original, not 1.21.
    mc->setMotorPerformance(elastic_AI_multiplier * originalMotorPerformance);
}

// --- the crash cinematic ------------------------------------------------------------------------------------

void Competitor::doCinematic() {
    // Refused while the racer blinks, while a cinematic already runs, outside the middle of the
    // race, and until timeSinceUntick, which doUnstick zeroes, has passed 4. The last test keeps a
    // freshly placed racer from tumbling again at once.
    if (isFlashing() || doingCinematic() || timeSinceUntick <= 4.0f || !RaceManager::midRace()) return;
    // Ends a takedown's slow motion. With both flags down, updateSlowTime goes back to the default
    // or the lesson scale.
    isSlowing = isReturning = false;
    // The timer runs from 1 down to -1, so the tumble lasts two seconds of fixed time.
    cinematicTimer = 1.0f;
    if (isPlayerVehicle())
        if (GameManager* gm = GameManager::Instance.get()) gm->hideAllPrefabs();
    Motorcycle_Controller* mc = myController.get();
    if (engine::Rigidbody* rb = mc ? mc->body.get() : nullptr)
        rb->setAngularVelocity(Vector3(engine::Random::value(), engine::Random::value(), engine::Random::value()) *
                               kCinematicSpin);
}

// Does two jobs in one step: it looks for a racer lying on its roof, then runs down the timer of a
// cinematic under way. A cinematic started by the first part already loses its first step in the
// second.
void Competitor::updateCinematic() {
    Motorcycle_Controller* mc = myController.get();
    Competitor* player = playerRacer(RaceManager::lastRace.get());
    // Holds the roof check back for every racer while the player tumbles or is in a time effect,
    // so no opponent is put back in the middle of it. The player's own check waits as well.
    const bool playerBusy = player && (player->doingCinematic() || player->doingTimeeffects());
    // The up vector's y is the cosine of the tilt, so below -0.5 means tipped by more than 120
    // degrees. A racer on its side, near 0, is left alone.
    if (mc && !isFlashing() && !doingCinematic() && timeSinceUntick > 4.0f && RaceManager::midRace() && !isUnsticking &&
        !playerBusy && transform()->up().y < -0.5f) {
        // On its roof: an opponent is put back at once, the player tumbles first.
        if (isPlayerVehicle())
            doCinematic();
        else
            mc->nativeRestore();
    }
    // -1 is the resting value, so the countdown must pass through 0 and go on. A test against 0
    // would halve the cinematic.
    if (cinematicTimer > -1.0f) {
        cinematicTimer -= engine::Time::fixedDeltaTime();
        if (cinematicTimer <= -1.0f) endCinematic();
    }
}

// Every racer's timer is put to rest here. The put-back, the crash report to the health system and
// the return of the hidden prefabs are for a player who is still racing.
void Competitor::endCinematic() {
    cinematicTimer = -1.0f;
    if (!isPlayerVehicle() || m_finishedRace) return;
    if (GameManager* gm = GameManager::Instance.get()) gm->unHideAllPrefabs();
    if (HealthSystem* lives = HealthSystem::Instance.get()) lives->PlayerCrashed();
    if (Motorcycle_Controller* mc = myController.get()) {
        mc->nativeRestore();
        mc->useNos(false, false, false, false, true);
    }
}

// --- blinking after a put-back ---------------------------------------------------------------------------------

void Competitor::doFlash() {
    // Computer-driven vehicles do not blink, so their flash timer is never started here.
    Motorcycle_Controller* mc = myController.get();
    if (!mc || mc->isAI) return;
    // A blink under way must be stopped first. The cache takes only enabled renderers, so
    // refilling it during a hidden phase would lose them and leave them invisible; doUnstick calls
    // stopFlash before this for that reason.
    flashCache.clear();
    populateFlashCache(transform());
    // Counts down from 2 to -1, which is three seconds of fixed time.
    flashTimer = 2.0f;
}

// Walks the whole tree below the given transform, so wheels, rider and other attached parts blink
// with the body. The cache holds handles that are checked on use, since a part can be destroyed
// during the blink.
void Competitor::populateFlashCache(engine::Transform* inTransform) {
    if (!inTransform) return;
    // Only what shows now blinks; what was hidden stays out of it.
    if (auto* r = inTransform->gameObject()->getComponent<engine::Renderer>(); r && r->enabled()) flashCache.emplace_back(r);
    for (engine::Transform* child : inTransform->children()) populateFlashCache(child);
}

void Competitor::updateFlasing() {
    if (!(flashTimer > -1.0f)) return;
    // The renderers flip when ffc is divisible by 3. If ffc rises by one per call, that is three
    // steps hidden, then three shown.
    if (ffc % 3 == 0) {
        showRenderers = !showRenderers;
        for (const auto& h : flashCache)
            if (engine::Renderer* r = h.get()) r->setEnabled(showRenderers);
    }
    flashTimer -= engine::Time::fixedDeltaTime();
    if (flashTimer <= -1.0f) stopFlash();
}

// Switches everything cached back on whichever phase the blink was in. With no blink running the
// cache is empty and just the timer is reset, so it can be called at any time.
void Competitor::stopFlash() {
    for (const auto& h : flashCache)
        if (engine::Renderer* r = h.get()) r->setEnabled(true);
    flashCache.clear();
    flashTimer = -1.0f;
}

// --- takedowns and slow motion ---------------------------------------------------------------------------------

void Competitor::onCollisionEnter(const engine::Collision& collision) {
    // Opponents ignore their collisions here. The empty check is needed because front() on an
    // empty contact list is undefined.
    if (!RaceManager::lastRace || !isPlayerVehicle() || collision.contacts.empty()) return;
    const engine::ContactPoint& first = collision.contacts.front();
    Puff::makePuff(first.point, false);
    // Null means the other side has no rigidbody, which is taken as fixed scenery.
    engine::Rigidbody* other = collision.rigidbody;
    const bool car = other && isCarName(other->gameObject()->name());
    // Loose bodies that are not cars get the puff and nothing more.
    if (other && !car) return;
    // Only the speed along the contact normal counts, so scrapes weigh little: 30 m/s at 60
    // degrees to the normal gives 15, which is under the scenery limit of 22 but over the takedown
    // limit of 12.
    const float impact = Vector3::dot(first.normal, collision.relativeVelocity);
    if (!other && impact > kSceneryCrash) {
        if (Motorcycle_Controller* mc = myController.get()) mc->notifyBreakage(nullptr);
    }
    if (car && impact > kTakedownImpact) doTakedown(collision);
}

// Breaks the rammed vehicle, then rewards the racer. A second takedown during the slow motion
// still breaks its victim and shows the message, but adds no fuel and does not restart the effect.
void Competitor::doTakedown(const engine::Collision& coll) {
    if (!RaceManager::midRace()) return;
    // The victim's controller must sit on the same object as the rigidbody; otherwise no vehicle
    // is broken, though the reward is still given.
    if (coll.rigidbody)
        if (auto* victim = coll.rigidbody->gameObject()->getComponent<Motorcycle_Controller>()) victim->notifyBreakage(nullptr);
    Motorcycle_Controller* mc = myController.get();
    if (!isSlowing && !isReturning) {
        doSlowTime(true);
        if (mc) mc->setBoostFuel(mc->boostFuel() + 0.4f);
    }
    if (isPlayerVehicle()) SoundHandler::playClip(SoundHandler::Sounds::clip_smash);
    Instructor::flash("", false);
    Instructor::flash("", false);
    Instructor::flash(TT::red("TAKEDOWN"), false);
}

void Competitor::doSlowTime(bool inWasTakedown) {
    // One effect runs at a time: a request during the slowing or the return is dropped, not
    // queued.
    if (!isPlayerVehicle() || isFlashing() || isSlowing || isReturning || m_finishedRace) return;
    Motorcycle_Controller* mc = myController.get();
    if (mc) {
        if (wasTakedown)
            mc->setBoostFuel(mc->boostFuel() + 0.2f);
        else
            mc->useNos(false, false, false, true, false);
    }
    isSlowing = true;
    isReturning = false;
    wasTakedown = inWasTakedown;
}

// Works out the time scale in order of priority: slowing, returning, a lesson, then the default. A
// takedown during a lesson therefore plays out first, and the lesson's slowdown follows.
void Competitor::updateSlowTime() {
    // Unscaled time is needed because this code sets the scale itself; with scaled time the easing
    // would slow down along with the game.
    const float u = engine::Time::unscaledDeltaTime();
    const float D = FrameTicker::defaultScale;
    if (isSlowing) {
        timeTarg = kSlowScale;
        timeScale = race_math::easeScale(timeScale, timeTarg, u);
        // The margin ends the phase just short of the target: with a target of 0.25 the return
        // begins at 0.26 or less. An exact test could wait very long on an ease that only creeps
        // closer.
        if (timeScale <= timeTarg + 0.01f) {
            isSlowing = false;
            isReturning = true;
        }
    } else if (isReturning) {
        timeTarg = D;
        timeScale = race_math::easeScale(timeScale, timeTarg, u);
        if (timeScale >= D - 0.01f) {
            isReturning = false;
            // Drops the last hundredth, so play goes on at exactly the default scale.
            timeScale = D;
        }
    } else if (RaceManager::doingTutorialEffect()) {
        timeTarg = kLessonScale;
        timeScale = race_math::easeScale(timeScale, timeTarg, u);
    } else {
        // A lesson's end goes straight back to full speed, without the easing used after a
        // takedown.
        timeScale = timeTarg = D;
    }
    // The clamp keeps any overshoot of the easing from stopping the game entirely or running it
    // faster than normal.
    FrameTicker::tutorialTarg = mathf::clamp(timeScale, FrameTicker::frozenScale, D);
}

// --- the lessons of the first race ---------------------------------------------------------------------------------

void Competitor::updateTutorial() {
    if (!RaceManager::isFirstRace) return;
    // The count and the time-out run every frame: a cinematic or the hook
    // starting during a lesson must not leave the game frozen.
    timeSinceLastTutorial += engine::Time::unscaledDeltaTime();
    // A lesson that runs out is marked done, not just stopped. Otherwise it would start again on
    // the next call, and the later lessons that wait for its done flag would never come.
    if (timeSinceLastTutorial > kLessonTimeout) {
        struct Lesson {
            bool* doing;
            bool* done;
        };
        const Lesson lessons[] = {{&RaceManager::doingRotateExample, &RaceManager::doneRotateExample},
                                  {&RaceManager::doingBoostExample, &RaceManager::doneBoostExample},
                                  {&RaceManager::doingBoostExample2, &RaceManager::doneBoostExample2},
                                  {&RaceManager::doingDriftExample, &RaceManager::doneDriftExample},
                                  {&RaceManager::doingDriftExample2, &RaceManager::doneDriftExample2}};
        for (const Lesson& l : lessons)
            if (*l.doing) {
                *l.done = true;
                *l.doing = false;
            }
    }
    // No new lesson starts while the racer hangs on the hook or tumbles; the time-out above has
    // already been served.
    if (isUnsticking || doingCinematic()) return;

    Motorcycle_Controller* mc = myController.get();
    auto clearLines = [] {
        for (int i = 0; i < 3; ++i) Instructor::flash("", false);
    };
    // Readies the vehicle for a lesson. The boost lessons get a fuel level of 0.5, while the drift
    // lessons leave the fuel as it is. Zeroing the clock gives the new lesson its full 8 seconds.
    auto freshBoost = [&](bool fuel) {
        Instructor::forceCheck();
        if (mc) {
            if (fuel) mc->setBoostFuel(0.5f);
            mc->endBoost();
        }
        timeSinceLastTutorial = 0.0f;
    };
    using RM = RaceManager;
    // Lessons are keyed to the racer's waypoint progress, and the doing and done flags let each
    // start once. All of them share one clock, so the boost lesson starting at targetID 3 also
    // restarts the time of a rotate lesson still running.
    if (targetID > 1 && !RM::doingRotateExample && !RM::doneRotateExample) {
        RM::doingRotateExample = true;
        clearLines();
        // The rotate lesson times out after 4 s.
        timeSinceLastTutorial = kLessonTimeout - 4.0f;
    }
    if (targetID > 2 && !RM::doingBoostExample && !RM::doneBoostExample) {
        RM::doingBoostExample = true;
        clearLines();
        freshBoost(true);
    }
    // Waits for the first boost lesson as well as for progress: a racer that passes target 4 with
    // that lesson open gets this one as soon as it closes.
    if (targetID > 4 && !RM::doingBoostExample2 && !RM::doneBoostExample2 && RM::doneBoostExample) {
        RM::doingBoostExample2 = true;
        clearLines();
        freshBoost(true);
    }
    if (targetID > 6 && RM::doneBoostExample && RM::doneBoostExample2 && !RM::doneDriftExample &&
        !RM::doingDriftExample) {
        RM::doingDriftExample = true;
        clearLines();
        freshBoost(false);
    }
    // The last lesson needs both boosts and the first drift done; its done flag is what allows the
    // race to end below.
    if (targetID > 14 && RM::doneBoostExample && RM::doneBoostExample2 && RM::doneDriftExample &&
        !RM::doingDriftExample && !RM::doingDriftExample2 && !RM::doneDriftExample2) {
        RM::doingDriftExample2 = true;
        clearLines();
        freshBoost(false);
    }
    // The first race ends after one lap once every lesson is done.
    if (RM::doneDriftExample2 && currentLap() == 1 && !Quib_Eval::doingEval) finishRace();
}

// Closes the first boost lesson. Boosts at other times change nothing, so a boost before the
// lesson does not count towards it.
void Competitor::boosted() {
    if (!RaceManager::doingBoostExample) return;
    RaceManager::doneBoostExample = true;
    RaceManager::doingBoostExample = false;
}

void Competitor::doubleBoosted() {
    if (!RaceManager::doingBoostExample2) return;
    RaceManager::doneBoostExample2 = true;
    RaceManager::doingBoostExample2 = false;
}

// Expects a call per frame with the current brake state, since it adds up frame times. Unscaled
// time is used because the game is slowed during a lesson.
void Competitor::doubleBraked(bool state) {
    const float u = engine::Time::unscaledDeltaTime();
    using RM = RaceManager;
    if (RM::doingDriftExample || RM::doingDriftExample2) {
        curWaiter += u;
        // A drift lesson has this second, shorter time-out beside the general one in
        // updateTutorial. Like that one, it marks the lesson done so that the next can follow.
        if (curWaiter > kDriftLessonTimeout) {
            if (RM::doingDriftExample) RM::doneDriftExample = true;
            if (RM::doingDriftExample2) RM::doneDriftExample2 = true;
            RM::doingDriftExample = RM::doingDriftExample2 = false;
            curWaiter = 0.0f;
        }
    }
    // Holds seconds, not frames. Any call without the brake state resets it, so the hold must be
    // unbroken; at 60 frames per second 0.14 s takes nine frames.
    brakingFrameCount1 = state ? brakingFrameCount1 + u : 0.0f;
    if (RM::doingDriftExample && brakingFrameCount1 >= 0.14f) {
        RM::doneDriftExample = true;
        RM::doingDriftExample = false;
    }
    brakingFrameCount2 = state ? brakingFrameCount2 + u : 0.0f;
    // The second drift lesson asks for a longer hold, half a second or about 30 frames at 60 per
    // second.
    if (RM::doingDriftExample2 && brakingFrameCount2 >= 0.5f) {
        RM::doneDriftExample2 = true;
        RM::doingDriftExample2 = false;
    }
}
