/*
 * Runs the in-race HUD: flash messages, drift, lap and place labels, opponent markers, the boost
 * gauge and lesson hints, and also keeps the odometer. update() calls UpdateUI(), which works out
 * once whether the race display is hidden, times the messages, counts distance and then passes the
 * hide and force flags to the separate update steps. Those steps remember their last values and
 * mostly redraw on a change, so code that alters the display sets the shared forceTick to get a
 * full refresh. The odometer lives in statics, loaded on first use and written back at intervals
 * and when play is left.
 */
#include "hud/instructor.h"

#include <cmath>

#include "core/frame_ticker.h"
#include "core/screen_manager.h"
#include "core/state_manager.h"
#include "core/tt.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_sprite.h"
#include "hud/tilt_quat.h"
#include "hud/ui_follow_target.h"
#include "menus/quib_eval.h"
#include "menus/quib_mission_start.h"
#include "menus/quib_purchase.h"
#include "races/competitor.h"
#include "races/race_handler.h"
#include "races/race_manager.h"
#include "vehicles/car_main.h"
#include "vehicles/motorcycle_controller.h"
#include "vehicles/vehicle_manager.h"

namespace mathf = engine::mathf;
using engine::GameObject;
using engine::Vector3;

engine::Handle<Instructor> Instructor::self;
// True until the stored odometer has been read or replaced; while it is true, a flush has nothing
// to write.
bool Instructor::loadOriginalDistanceValue = true;
float Instructor::lastSaveTime = 0.0f;
// Request for one full refresh. UpdateUI() consumes it, so setting it several times in a frame
// still gives one refresh.
bool Instructor::forceTick = false;
bool Instructor::lastWasFinishedMessage = false;
float Instructor::distance_ = 0.0f;

namespace {

// A restore, a teleport or a new vehicle moves the car further than this in
// one frame; such a step is not driving. 44 m squared.
constexpr float kLongestStepSqr = 1936.0f;
constexpr float kSaveInterval = 10.0f;    // s of game time between odometer writes
constexpr float kDriftLinger = 2.0f;      // s the drift label stays after a drift
// Positions of the drift label's left anchor relative to its parent: 1.4 starts beyond the right
// edge, 0.64 is the resting place and -0.5 is beyond the left edge.
constexpr float kDriftEnter = 1.4f, kDriftRest = 0.64f, kDriftLeave = -0.5f;
constexpr float kHintRefresh = 0.25f;     // s between lesson-hint refreshes (unscaled)
constexpr float kGaugeRoll = 30.0f;       // degrees of gauge roll at full steering

// Accepts null and acts only on a change, so callers can repeat it every frame.
void setActive(GameObject* o, bool on) {
    if (o && o->activeSelf() != on) o->setActive(on);
}
template <class W>
void setActive(const engine::Handle<W>& w, bool on) {
    if (W* widget = w.get()) setActive(widget->gameObject(), on);
}
template <class W>
bool isActive(const engine::Handle<W>& w) {
    W* widget = w.get();
    return widget && widget->gameObject()->activeSelf();
}
void setText(const engine::Handle<engine::UILabel>& label, const std::string& text) {
    if (engine::UILabel* l = label.get())
        if (l->text() != text) l->setText(text);
}
bool lessonRunning() {
    return RaceManager::doingRotateExample || RaceManager::doingBoostExample || RaceManager::doingBoostExample2 ||
           RaceManager::doingDriftExample || RaceManager::doingDriftExample2;
}

}  // namespace

Instructor::Instructor() = default;

// --- flash lines --------------------------------------------------------------------------

void Instructor::flash(const std::string& text, bool init) {
    // The flag is cleared even when no HUD exists; the text itself is then dropped.
    lastWasFinishedMessage = false;
    if (Instructor* hud = self.get()) hud->flashStep(text, init);
}

void Instructor::flash(const std::string& inString, bool init, bool /*isUnlock*/) { flash(inString, init); }

void Instructor::flashStep(const std::string& text, bool init) {
    // Shifts the oldest line first, or string1 would overwrite string2 before it was copied. After
    // A, B and C, line one shows C, line two B, and line three A as returned by TT::alpha.
    string3 = TT::alpha(string2);
    string2 = string1;
    string1 = text;
    setText(line1, string1);
    setText(line2, string2);
    setText(line3, string3);
    // With init the texts are set but the lines are not switched on and no timer starts, which is
    // how start() blanks them.
    if (!init) {
        setActive(line1, true);
        setActive(line2, true);
        setActive(line3, true);
    }
    setActive(driftLabel, false);
    setActive(distanceLabel, false);
    setActive(NOSLabel, false);
    forceTick = true;
    if (!init) currentTime = displayTime;
}

void Instructor::forceCheck() {
    // Refreshes at once instead of on the next frame. This is a whole UpdateUI() pass, so the
    // message timer and odometer advance too.
    if (Instructor* hud = self.get()) {
        forceTick = true;
        hud->UpdateUI();
    }
}

// Only the moment counts, not the amount: updateGauge() keeps the trailing bar opaque and still
// until one second of game time has passed.
void Instructor::fuelConsumed(float /*inVal*/) { fuelConsumptionTime = engine::Time::time() + 1.0f; }

// The flag must change together with the objects, because hideCondition() and UpdateUI() read it
// to suppress the race display and messages.
void Instructor::hideHideyStuff() {
    for (const auto& o : hideyStuff) setActive(o.get(), false);
    showingHideyStuff = false;
}

void Instructor::showHideyStuff() {
    for (const auto& o : hideyStuff) setActive(o.get(), true);
    showingHideyStuff = true;
}

// --- odometer ----------------------------------------------------------------------------------

float Instructor::distanceDriven() {
    // The first call reads the store and later ones use memory. A NaN, infinite or negative value
    // becomes 0, so it can't spoil every later sum.
    if (loadOriginalDistanceValue) {
        distance_ = engine::PlayerPrefs::getFloat("distance_driven", 0.0f);
        if (!std::isfinite(distance_) || distance_ < 0.0f) {
            engine::Log::warning("Instructor: stored distance_driven is not a distance; counting from 0");
            distance_ = 0.0f;
        }
        loadOriginalDistanceValue = false;
    }
    return distance_;
}

void Instructor::setDistanceDriven(float metres) {
    // Marks the value as loaded, or the next distanceDriven() would replace it with the stored
    // one.
    loadOriginalDistanceValue = false;
    distance_ = metres;
}

void Instructor::saveDistanceDriven() {
    const float now = engine::Time::time();
    // A write at 100 s blocks others until after 110 s. A flush also moves this time on, but is
    // never held back by it.
    if (now - lastSaveTime <= kSaveInterval) return;
    engine::PlayerPrefs::setFloat("distance_driven", distanceDriven());
    lastSaveTime = now;
}

void Instructor::flushDistanceDriven() {
    // Nothing read, nothing driven: the store already holds the value.
    if (loadOriginalDistanceValue) return;
    engine::PlayerPrefs::setFloat("distance_driven", distance_);
    lastSaveTime = engine::Time::time();
}

void Instructor::updateOdometer() {
    Motorcycle_Controller* player = Motorcycle_Controller::playerCar();
    if (player) {
        const Vector3 pos = player->transform()->position();
        // Zero stands for no position yet, so the first sample is only recorded and the distance
        // from the origin isn't counted.
        if (lastPos == Vector3::zero) {
            lastPos = pos;
        } else {
            // Compared squared, so the root is taken only for steps that count: 43 m gives 1849
            // and is added, 45 m gives 2025 and is ignored. lastPos moves in both cases, so
            // driving resumes from the new place.
            const float step = (pos - lastPos).sqrMagnitude();
            if (step < kLongestStepSqr) setDistanceDriven(distanceDriven() + std::sqrt(step));
            lastPos = pos;
        }
    }
    // lastDistance is the total taken in start(), so a session without driving doesn't write here.
    if (distanceDriven() > lastDistance) saveDistanceDriven();
}

// --- the garage's hooks and button targets --------------------------------------------------------

void Instructor::tryCar(int inCar, bool continueAnyway) {
    if (!VehicleManager::isVehicleUnlocked(inCar) && !continueAnyway) return;
    VehicleManager::setSelectedVehicle(inCar);
    if (Screen_Manager* screens = Screen_Manager::Instance.get()) screens->ShowHud(true, true);
}

void Instructor::setCar(int inVal) {
    engine::Log::error("SETCAR IN INSTRUCTOR");
    // Stored before the click is processed, so whatever the click opens can already read it.
    Quib_Purchase::autoLoadCarID = inVal;
    Screen_Manager::ProcessClick("global_garage");
}

void Instructor::ToggleGameButtons(bool active) {
    for (const auto& o : buttonsUI) setActive(o.get(), active);
}

void Instructor::hideyOnClick() { engine::Log::log("remove hideyonclick"); }

// --- lifecycle ----------------------------------------------------------------------------------------

void Instructor::awake() {
    for (auto* label : {&lapLabel, &posLabel, &driftLabel})
        if (isActive(*label)) setActive(*label, false);
    // self is set only in start(), so on a first awake forceCheck() finds no HUD, and the flag
    // waits for the first UpdateUI().
    forceTick = true;
    forceCheck();
}

void Instructor::onEnable() {
    setActive(lapLabel, false);
    setActive(posLabel, false);
    setActive(driftLabel, false);
    setActive(fuelSpriteBG, false);
    for (const auto& o : touchOnlyObjects) setActive(o.get(), !CarMain::accelerometerControls);
    forceTick = true;
    forceCheck();
}

void Instructor::onDisable() {
    // Leaving play: what was driven since the last throttled write is kept.
    flushDistanceDriven();
}

void Instructor::start() {
    // From here on the static flash() and forceCheck() reach this HUD.
    self = this;
    lastDistance = distanceDriven();
    reportMissingReferences();
    flashStep("", true);
    for (const auto& b : carButton) setActive(b.get(), false);
}

// Losing focus, pausing and quitting all write at once, without waiting for the save interval,
// since the app may not run again afterwards.
void Instructor::onApplicationFocus(bool hasFocus) {
    if (!hasFocus) flushDistanceDriven();
}

void Instructor::onApplicationPause(bool paused) {
    if (paused) flushDistanceDriven();
}

void Instructor::onApplicationQuit() { flushDistanceDriven(); }

void Instructor::reportMissingReferences() const {
    std::string missing;
    // Gathers the gaps so that start() logs one warning naming them all.
    auto need = [&](bool present, const char* name) {
        if (!present) missing += std::string(missing.empty() ? "" : ", ") + name;
    };
    need(static_cast<bool>(line1) && line2 && line3, "flash lines");
    need(static_cast<bool>(lapLabel) && posLabel && driftLabel, "race labels");
    need(static_cast<bool>(fuelSpriteBG) && fuelSpriteReal && fuelSpriteBack, "boost gauge");
    need(markerSprites.size() >= 6 && anchorSprites.size() >= 6, "six opponent marker entries");
    if (!missing.empty()) engine::Log::warning("Instructor: the HUD lacks " + missing + "; those parts are skipped");
}

// Drops the distance in memory without writing it; a caller that wants it kept must flush first.
// The next read then comes from the store.
void Instructor::resetStatics() {
    self.reset();
    loadOriginalDistanceValue = true;
    lastSaveTime = 0.0f;
    forceTick = false;
    lastWasFinishedMessage = false;
    distance_ = 0.0f;
}

// --- every frame -------------------------------------------------------------------------------------

void Instructor::update() {
    setActive(fips.get(), false);
    UpdateUI();
    lessonHints();
}

void Instructor::lessonHints() {
    if (lessonRunning()) {
        // Unscaled time keeps the hints refreshing in slow motion or at a time scale of zero.
        exampleCounter += engine::Time::unscaledDeltaTime();
        if (exampleCounter > kHintRefresh) {
            // Reset to just above zero, not to zero: a positive counter is what tells the code
            // below that a lesson has run and its hints need hiding.
            exampleCounter = 0.001f;
            const bool tilt = CarMain::accelerometerControls;
            const struct {
                bool running;
                const engine::Handle<GameObject>* tiltHint;
                const engine::Handle<GameObject>* touchHint;
            } hints[] = {
                {RaceManager::doingRotateExample, &rotateHin, &rotateHint_Touch},
                {RaceManager::doingBoostExample, &boostText, &boostText_Touch},
                {RaceManager::doingBoostExample2, &boostText2, &boostText2_Touch},
                {RaceManager::doingDriftExample, &driftText, &driftText_Touch},
                {RaceManager::doingDriftExample2, &driftText2, &driftText2_Touch},
            };
            for (const auto& h : hints) {
                if (!h.running) continue;
                // Repeated on each refresh, so pause objects switched on during a lesson disappear
                // again within about a quarter of a second.
                hideHideyStuff();
                setActive((tilt ? *h.tiltHint : *h.touchHint).get(), true);
            }
        }
        return;
    }
    // Runs once, on the first frame after a lesson, because the counter is then back at zero.
    if (exampleCounter > 0.0f) {
        exampleCounter = 0.0f;
        hideAllHints();
    }
    if (showingHideyStuff != FrameTicker::doingPause) {
        if (FrameTicker::doingPause)
            showHideyStuff();
        else
            hideHideyStuff();
    }
    // Comes after the pause check so that it wins: without control selection the group ends the
    // frame hidden even in a pause.
    if (!StateManager::controlSelectAvailable()) hideHideyStuff();
}

void Instructor::hideAllHints() {
    for (auto* h : {&rotateHin, &rotateHint_Touch, &boostText, &boostText_Touch, &boostText2, &boostText2_Touch,
                    &driftText, &driftText_Touch, &driftText2, &driftText2_Touch})
        setActive(h->get(), false);
}

bool Instructor::hideCondition() const {
    // These checks come first because they need no vehicle. A missing player also hides the
    // display.
    if (RaceManager::doingTutorialEffect() || Quib_MissionStart::doingIntro || !RaceManager::midRace()) return true;
    Motorcycle_Controller* player = Motorcycle_Controller::playerCar();
    if (!player || showingHideyStuff) return true;
    if (Competitor* racer = player->competitor.get())
        if (racer->doingTimeeffects() || racer->doingCinematic()) return true;
    return false;
}

void Instructor::UpdateUI() {
    const bool hide = hideCondition();

    // True only in the frame in which the timer reaches zero, so lines are switched off once and a
    // timer already at zero does nothing.
    bool ranOut = false;
    if (currentTime > 0.0f) {
        // Unscaled: messages run out in the pause and in slow motion too.
        currentTime -= engine::Time::unscaledDeltaTime();
        if (currentTime <= 0.0f) {
            currentTime = 0.0f;
            ranOut = true;
        }
    }
    if (Quib_Eval::doingEval || RaceManager::doingTutorialEffect() || showingHideyStuff || ranOut) {
        for (auto* line : {&line1, &line2, &line3})
            if (isActive(*line)) setActive(*line, false);
        // Set before force is worked out below, so the refresh happens in this same frame.
        forceTick = true;
    }

    // Done ahead of the early returns below, so labels and anchors also go off when no race is
    // running.
    if (hide) {
        for (const auto& b : carButton) setActive(b.get(), false);
        setActive(lapLabel, false);
        setActive(posLabel, false);
        setActive(driftLabel, false);
        for (size_t k = 1; k < anchorSprites.size() && k < 6; ++k)
            if (UIFollowTarget* anchor = anchorSprites[k].get())
                if (anchor->enabled()) anchor->setEnabled(false);
    }

    // A change of hide in either direction forces a refresh, which brings back labels whose values
    // haven't changed.
    const bool force = hide != lastDoHide || forceTick;
    // Cleared before the steps below, because updateLap() may call flash(), which sets it again
    // for the next frame.
    forceTick = false;
    lastDoHide = hide;

    // Placed before the race check, so driving outside a race counts too.
    updateOdometer();

    if (!force && !RaceManager::midRace()) return;
    Motorcycle_Controller* player = Motorcycle_Controller::playerCar();
    if (!player || !player->competitor) {
        // Forgets the last values; -1 matches no real lap or place, so the labels are rebuilt when
        // a competitor is back.
        lastDrifting = false;
        lastDriftLabel = false;
        lastLap = -1.0f;
        lastPlace = -1.0f;
        return;
    }
    updateDrift(force, hide);
    updateLap(force, hide);
    updatePosition(force, hide);
    updateMarkers(hide);
    updateGauge(hide);
}

// Needs a player vehicle, as do the four steps after it, which UpdateUI() guarantees by returning
// early without one or without its competitor.
void Instructor::updateDrift(bool force, bool hide) {
    Motorcycle_Controller* player = Motorcycle_Controller::playerCar();
    const float now = engine::Time::time();
    const bool drifting = player->drifting;
    if (drifting) lastDriftTime = now;
    // A drift last seen at 10 s keeps the label due until 12 s.
    const bool due = !hide && now < lastDriftTime + kDriftLinger;
    if (due && !lastDriftLabel) {
        // It enters from the right.
        driftTarget = kDriftRest;
        driftActual = kDriftEnter;
    }
    engine::Rigidbody* body = player->body.get();
    const Vector3 at = body ? body->position() : player->transform()->position();
    // Measuring restarts on a new drift and on every forced refresh.
    if ((drifting && !lastDrifting) || force) {
        lastDriftPos = at;
        totalDriftLength = 0.0f;
        driftTarget = kDriftRest;
    } else if (!drifting && lastDrifting) {
        driftTarget = kDriftLeave;
    }
    if (drifting || due) {
        if (drifting) {
            // Adds the straight step of each frame, so the total follows the curve of the slide
            // and not the line from start to end.
            totalDriftLength += (at - lastDriftPos).magnitude();
            lastDriftPos = at;
        }
        setText(driftLabel, "DRIFT: " + TT::formatDistance(totalDriftLength));
        // Settled near its place while the drift lasts, it only crawls.
        const float rate = drifting && mathf::abs(driftTarget - driftActual) < 0.14f ? crawlSpeed : driftSpeed;
        // Closes a share of the remaining gap each frame. Entering at 1.4 the gap is 0.76 and
        // driftSpeed applies; below about 0.78 it is under 0.14 and crawlSpeed takes over.
        driftActual += rate * (driftTarget - driftActual) * engine::Time::deltaTime();
        if (engine::UILabel* label = driftLabel.get()) {
            label->leftAnchor.relative = driftActual;
            label->updateAnchors();
        }
    }
    // A length of zero keeps the label hidden, so a restarted count shows only once the car has
    // moved.
    setActive(driftLabel, due && totalDriftLength != 0.0f);
    lastDrifting = drifting;
    lastDriftLabel = due;
}

void Instructor::updateLap(bool force, bool hide) {
    Competitor* racer = Motorcycle_Controller::playerCar()->competitor.get();
    int lap = racer->currentLap();
    if (lap == static_cast<int>(lastLap) && !force) return;
    const int maxLaps = RaceManager::MAX_LAPS;
    // Laps count from 0: with three laps, lap 1 shows 2/3, and lap 3, after the finish, stays at
    // 3/3.
    int shown = mathf::min(lap + 1, maxLaps);
    // The -1 test skips the first reading, so a race that begins on its final lap isn't announced.
    if (lap != static_cast<int>(lastLap) && lap == maxLaps - 1 && lastLap != -1.0f) {
        engine::Log::log("lastlap");
        // Two blanks push older messages out, leaving the announcement alone on the first line.
        flash(" ", false);
        flash(" ", false);
        flash(TT::red("LAST LAP!"), false);
        shown = maxLaps;
    }
    std::string text;
    if (Quib_MissionStart::doingIntro) {
        // Refreshed again once the intro is over.
        lap = -1;
    } else if (RaceManager::isFirstRace) {
        text = "LAP 1/1";
    } else {
        text = "LAP " + std::to_string(shown) + "/" + std::to_string(maxLaps);
    }
    setText(lapLabel, text);
    setActive(lapLabel, !hide);
    lastLap = static_cast<float>(lap);
}

void Instructor::updatePosition(bool force, bool hide) {
    // Competitor 0 is the player, and its place counts from 0, so 2 among six racers reads POS
    // 3/6.
    int place = RaceManager::getPositionForCompetitor(0);
    if (place == static_cast<int>(lastPlace) && !force) return;
    std::string text;
    if (Quib_MissionStart::doingIntro) {
        place = -1;
    } else if (RaceManager::isFirstRace) {
        text = "POS 1/1";
    } else {
        // Out of the racers of this race (all six when the field is full).
        RaceHandler* race = RaceManager::currentRace.get();
        // Counts only cars that still exist, falling back to the full field when there are none.
        // It is recounted only on a change of place or a forced refresh.
        size_t racers = 0;
        if (race)
            for (const auto& car : race->spawnedCars)
                if (car) ++racers;
        if (racers == 0) racers = RaceManager::MAX_COMPETITORS;
        text = "POS " + std::to_string(place + 1) + "/" + std::to_string(racers);
    }
    setText(posLabel, text);
    setActive(posLabel, !hide);
    lastPlace = static_cast<float>(place);
}

void Instructor::updateMarkers(bool hide) {
    // Entries 1 to 5 are read below, so shorter lists skip all markers. Entry 0 is only switched
    // off.
    if (markerSprites.size() < 6 || anchorSprites.size() < 6) return;
    Competitor* racer = Motorcycle_Controller::playerCar()->competitor.get();
    if (UIFollowTarget* first = anchorSprites[0].get()) setActive(first->gameObject(), false);
    for (size_t k = 1; k < 6; ++k) {
        UIFollowTarget* anchor = anchorSprites[k].get();
        engine::UISprite* marker = markerSprites[k].get();
        if (!anchor || !marker) continue;
        // Squared metres, so the limits of 4 and 400 below stand for 2 m and 20 m.
        const float distance = racer->cachedVehicleDistances[k];
        const float angle = racer->cachedVehicleAngles[k];
        bool close = false;
        // Between 2 m and 20 m: behind (more than 108 degrees off the heading)
        // it is close; ahead, its marker shrinks away.
        if (distance > 4.0f && distance < 400.0f) {
            if (mathf::abs(angle) > 0.3f) {
                anchor->showTime = 1.0f;
                close = true;
            } else {
                // Halves each frame: 1, 0.5, 0.25, and about 0.03 after five. Outside the distance
                // band showTime isn't changed here.
                anchor->showTime *= 0.5f;
            }
        }
        const bool show = !hide && !RaceManager::isFirstRace && (close || anchor->showTime > 0.0f) && racer->doShowMarkers();
        if (marker->enabled() != show) marker->setEnabled(show);
        setActive(marker->gameObject(), show);
        if (anchor->enabled() != show) anchor->setEnabled(show);
        if (!show) continue;
        // One value drives both opacity and size, and the clamp keeps a longer showTime from
        // enlarging the marker.
        const float a = mathf::clamp01(anchor->showTime);
        if (marker->alpha() != a) marker->setAlpha(a);
        marker->transform()->setLocalScale(Vector3::one * a);
        // Binds the anchor when it is shown without a target; the target is set before XStart()
        // runs.
        if (!anchor->target) {
            anchor->target = racer->cachedVehicleTransforms[k];
            anchor->XStart();
        }
    }
}

void Instructor::updateGauge(bool hide) {
    Motorcycle_Controller* player = Motorcycle_Controller::playerCar();
    // Maps fuel from 0 to 1 onto a fill of 0.1 to 1, so an empty tank still shows a sliver and
    // half a tank gives 0.55.
    const float target = player->boostFuel() * 0.9f + 0.1f;
    const float dt = engine::Time::unscaledDeltaTime();
    if (engine::UISprite* back = fuelSpriteBack.get()) {
        if (engine::Time::time() > fuelConsumptionTime) {
            // Moves by dt of the gap, about 1/60 per frame at 60 frames a second, leaving roughly
            // 37 percent of it after one second. The bar fades out at the same rate.
            const float fill = back->fillAmount() + (target - back->fillAmount()) * dt;
            if (fill != back->fillAmount()) back->setFillAmount(fill);
            const float alpha = back->alpha() + (0.0f - back->alpha()) * dt;
            if (alpha != back->alpha()) back->setAlpha(alpha);
        } else if (back->alpha() != 1.0f) {
            back->setAlpha(1.0f);
        }
    }
    if (engine::UISprite* real = fuelSpriteReal.get()) {
        // The front bar follows the fuel without the wait, so during a boost it drops ahead of the
        // trailing one.
        const float fill = real->fillAmount() + (target - real->fillAmount()) * dt;
        if (fill != real->fillAmount()) real->setFillAmount(fill);
    }
    engine::UISprite* bg = fuelSpriteBG.get();
    if (!bg) return;
    // Only tilt steering rolls the gauge: a weightedXPos of 0.5 turns it 15 degrees about the z
    // axis.
    if (CarMain::accelerometerControls)
        if (TiltQuat* tilt = TiltQuat::self.get())
            bg->transform()->setLocalRotation(engine::Quaternion::euler(0.0f, 0.0f, tilt->weightedXPos() * kGaugeRoll));
    setActive(bg->gameObject(), !hide);
}
