/*
 * Offers a mission at its giver and draws the in-game display of the mission on offer or running.
 * Each frame, update refreshes the icons and health bars, settles the blinking sprites, advances
 * the GO label, then handles the prompt and the pull-over check. The prompt step records whether
 * the car is in the giver's spot, and the pull-over step reads it, so their order matters. A long
 * enough stop or the Enter key leads through startOffered to MissionManager::MissionStarted.
 * Nothing is drawn unless both a mission and a giver are set.
 */
#include "world/mission_starter.h"

#include <algorithm>
#include <cmath>

#include "core/state_manager.h"
#include "core/tt.h"
#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_follow_target.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_progress_bar.h"
#include "engine/ui/ui_sprite.h"
#include "engine/ui/ui_widget.h"
#include "hud/instructor.h"
#include "menus/quib_eval.h"
#include "races/race_manager.h"
#include "vehicles/cam_effects.h"
#include "vehicles/motorcycle_controller.h"
#include "world/c_start_player.h"
#include "world/mission_handler.h"
#include "world/mission_manager.h"

using engine::GameObject;
using engine::Vector3;

bool MissionStarter::disableIngameInteraction = false;
engine::Handle<MissionStarter> MissionStarter::self;
// The mission this display is drawn for, which may be only on offer.
// MissionManager::currentMission is set only while one is running.
engine::Handle<MissionHandler> MissionStarter::_currentMission;
engine::Handle<CStartPlayer> MissionStarter::targetPerson;

namespace {

// Switches a present object; true when it changed.
bool switchTo(GameObject* object, bool on) {
    // Null and already correct objects both report no change, so updateIcons can add up the
    // results and learn whether anything on screen really switched.
    if (!object || object->activeSelf() == on) return false;
    object->setActive(on);
    return true;
}

bool switchTo(const engine::Handle<GameObject>& object, bool on) { return switchTo(object.get(), on); }

GameObject* objectOf(const engine::Handle<engine::UISprite>& sprite) { return sprite ? sprite->gameObject() : nullptr; }

void setScale(GameObject* object, float s) {
    if (object) object->transform()->setLocalScale({s, s, s});
}

}  // namespace

MissionStarter::MissionStarter() {
    // The GO label's pop: overshoots, settles, and fades over its last second.
    goXCurve = engine::AnimationCurve({{0.0f, 1.0f}, {0.15f, 1.4f}, {0.4f, 1.0f}, {1.0f, 1.0f}});
    goYCurve = goXCurve;
    goZCurve = engine::AnimationCurve({{0.0f, 1.0f}, {0.6f, 1.0f}, {1.0f, 0.0f}});
    // The preview shrinks to nothing as the giver comes within reach.
    superPosition = engine::AnimationCurve::linear(0.0f, 0.0f, 1.0f, 1.0f);
}

// Does nothing while the level is still loading, leaving started_ false so that update calls it
// again next frame. Once it succeeds, this instance becomes self.
void MissionStarter::start() {
    if (!StateManager::levelLoaded) return;
    started_ = true;
    self = this;
    switchTo(startObject, false);
    switchTo(cancelObject, false);
    switchTo(previewObject, false);
    // A sprite assigned in the scene wins; otherwise it is looked up on the preview object.
    if (!previewSprite && previewObject) previewSprite = previewObject->getComponent<engine::UISprite>();
    if (goSprite) goSprite->gameObject()->setActive(false);
}

void MissionStarter::onDestroy() {
    // Guards against an old instance wiping the handle after a newer one has taken over as self.
    if (self.get() == this) self.reset();
}

MissionHandler* MissionStarter::currentMisison() { return _currentMission.get(); }

void MissionStarter::SetCurrent(CStartPlayer* giver, MissionHandler* mission) {
    targetPerson = giver;
    _currentMission = mission;
}

// Restores scale and alpha as well as visibility, because an earlier showing may have left the
// label shrunk and faded.
void MissionStarter::showGO() {
    Instructor::flash("Mission Started!", false);
    goTimer = 0.0f;
    if (engine::UILabel* label = goSprite.get()) {
        label->transform()->setLocalScale({1, 1, 1});
        label->setAlpha(1.0f);
        label->gameObject()->setActive(true);
    }
}

void MissionStarter::hideGO() {
    // A value of -1 marks the label as idle, and updateGO leaves at once when it sees it.
    goTimer = -1.0f;
    if (engine::UILabel* label = goSprite.get()) label->gameObject()->setActive(false);
}

void MissionStarter::buttonPressed(const std::string& /*text*/) { engine::Log::error("wrong button set..."); }

void MissionStarter::checkActive(GameObject* object, bool value) { switchTo(object, value); }

// Checked again at the moment of starting, since the prompt on screen reflects an earlier step and
// is tested with fewer conditions.
bool MissionStarter::canStartOffered() const {
    MissionHandler* mission = _currentMission.get();
    CStartPlayer* giver = targetPerson.get();
    Motorcycle_Controller* player = Motorcycle_Controller::playerCar();
    // Free play only: a race, a mission, an intro or a result screen keeps the offer closed.
    return !disableIngameInteraction && mission && giver && player && giver->carInside() &&
           StateManager::shouldThingsTick() && !MissionManager::currentMission && !RaceManager::currentRace &&
           !StateManager::_evalIntroOpen && !Quib_Eval::doingEval && mission->canRun();
}

bool MissionStarter::startOffered() {
    if (!canStartOffered()) return false;
    // Reset before the attempt, so if MissionStarted refuses, the car must stand still for the
    // full time again before the next try.
    stoppedTime = 0.0f;
    if (!MissionManager::MissionStarted(_currentMission.get(), false)) return false;
    showGO();
    return true;
}

// Decides first which icons and bars should show, then switches them. The result tells update
// whether any of them changed, which restarts the blink.
bool MissionStarter::updateIcons(MissionHandler* mission, bool evalUp) {
    using State = MissionHandler::MissionState;
    const State state = mission->currentState();
    bool changed = false;

    // 1. Who holds the package, in a contraband race.
    bool got = false, teamie = false, otherTeam = false, waiting = false;
    // No more than one of the four flags becomes true. The player's own car is tested before the
    // teammate case because it would also match that one. In a chase, or with the result screen
    // up, all four stay false and the icons go off.
    if (!mission->chaseMode && !evalUp) {
        if (state == State::state_got_contraband) {
            Motorcycle_Controller* holder = mission->bearer();
            Motorcycle_Controller* player = Motorcycle_Controller::playerCar();
            if (player && player->isBearer()) got = true;
            else if (holder && holder->isBearer() && holder->isPlayerTeam) teamie = true;
            else if (holder) otherTeam = true;
        } else if (state == State::state_get_contraband) {
            waiting = true;
        }
    }
    changed |= switchTo(gotContraSprite, got);
    changed |= switchTo(teamieGotContraSprite, teamie);
    changed |= switchTo(otherTeamGotContraSprite, otherTeam);
    changed |= switchTo(getContraSprite, waiting);

    // 2. The fleeing cars' health, in a chase.
    const bool chaseOn = mission->chaseMode && mission->underWay() && !evalUp;
    // Both cars run through the same loop. A missing car, one with no health left, or a chase that
    // is not under way all lead to an empty bar and a hidden holder.
    const struct {
        Motorcycle_Controller* car;
        engine::Handle<engine::UIProgressBar>* bar;
        engine::Handle<GameObject>* holder;
    } rows[] = {{mission->getFirstAICar(), &enemyHealthBar, &enemyHealthSprites},
                {mission->getSecondAICar(), &enemyHealthBar2, &enemyHealthSprites2}};
    for (const auto& row : rows) {
        const bool alive = chaseOn && row.car && row.car->carHealth > 0.0f;
        if (engine::UIProgressBar* bar = row.bar->get()) {
            if (alive) {
                // The bar is white above 0.2 and pure red from there down: health 0.5 gives green
                // and blue 1, health 0.2 gives 0.
                const float c = row.car->carHealth > 0.2f ? 1.0f : 0.0f;
                bar->setForegroundColor(engine::Color(1.0f, c, c, 1.0f));
                if (engine::UIWidget* fg = bar->foregroundWidget.get()) fg->setAlpha(1.0f);
                bar->setValue(row.car->carHealth);
            } else {
                if (engine::UIWidget* fg = bar->foregroundWidget.get()) fg->setAlpha(0.0f);
                bar->setValue(0.0f);
            }
        }
        changed |= switchTo(*row.holder, alive);
    }
    return changed;
}

void MissionStarter::updateGO(float dt) {
    // Exact comparison works here because hideGO assigns -1 directly rather than reaching it by
    // arithmetic.
    if (goTimer == -1.0f) return;
    goTimer += dt;
    if (goTimer >= kGoHideTime) {
        hideGO();
        return;
    }
    goTimer += dt;
    engine::UILabel* label = goSprite.get();
    if (label && goTimer > 1.0f) {
        // Up to a goTimer of 1 the label keeps the look showGO gave it. After that the curves are
        // read at a quarter of the excess: goTimer 1.6 gives t = 0.15, the 1.4 peak in width and
        // height, and goTimer 3.4 gives t = 0.6, where the alpha starts to fall.
        const float t = (goTimer - 1.0f) * 0.25f;
        label->transform()->setLocalScale({goXCurve.evaluate(t), goYCurve.evaluate(t), goZCurve.evaluate(t)});
        label->setAlpha(goZCurve.evaluate(t));
    }
}

// Sizes the preview by distance and aims the arrow. It runs every frame while the offer is
// visible, because both depend on where the camera is.
void MissionStarter::placePreview(CStartPlayer* giver) {
    engine::Camera* camera = CamEffects::currentCamera.get();
    const Vector3 giverPos = giver->transform()->position();
    float d = 1.0f;
    if (camera) {
        const engine::Transform* eye = camera->transform();
        // Distance is scaled so that 100 units or more gives 1. Without a camera d stays 1, as if
        // the giver were far away.
        d = std::min(1.0f, (giverPos - (eye->position() + eye->forward() * 0.1f)).magnitude() * 0.01f);
    }
    float v = engine::mathf::clamp01(superPosition.evaluate(d));
    // Cubing keeps v small until the giver is far off. With the default straight curve, 50 units
    // gives d = 0.5, v = 0.125 and a preview scale of 0.875; at 100 units the scale is 0.
    v = engine::mathf::clamp01(v * v * v);
    if (engine::UISprite* preview = previewSprite.get()) setScale(preview->gameObject(), 1.0f - v);
    GameObject* dot = objectOf(dotObject);
    bool dotVisible = false;
    Vector3 dotPos;
    if (dot) {
        auto* follow = dot->getComponent<engine::UIFollowTarget>();
        if (follow) {
            if (follow->target.get() != giver->transform()) follow->target = giver->transform();
            follow->hideOffScreen = true;
            // Called here so that the visibility and the position read just below belong to this
            // frame and this giver.
            follow->follow();
            dotVisible = follow->isVisible();
        }
        dotPos = dot->transform()->localPosition();
    }
    if (GameObject* arrow = arrowObject.get()) {
        switchTo(arrow, dotVisible);
        if (dotVisible) {
            // Negating both coordinates gives the direction from the dot back to its parent's
            // origin. A dot at (0, 100) yields -90 degrees.
            const float angle = std::atan2(-dotPos.y, -dotPos.x) * engine::mathf::Rad2Deg;
            arrow->transform()->setLocalRotation(engine::Quaternion::euler(0.0f, 0.0f, angle));
            // The large factor makes the arrow shrink only close up: at 5 units v is 0.000125 and
            // the scale 0.5, at 4 units it would be 0.256 and is held at 0.28, and beyond about
            // 6.3 units it is 1.
            setScale(arrow, engine::mathf::clamp(v * 4000.0f, 0.28f, 1.0f));
        }
    }
}

// Works out whether the offer is visible and whether the car is in place, and touches the widgets
// only when either differs from the last call or miniRefresh asks for it. With interaction
// disabled both are false, so an open prompt is closed once.
void MissionStarter::updatePrompt(MissionHandler* mission, CStartPlayer* giver) {
    bool visible = false, inPosition = false;
    if (disableIngameInteraction) {
        miniRefresh = false;
    } else {
        const bool offerOpen = Motorcycle_Controller::playerCar() && !MissionManager::currentMission &&
                               !RaceManager::currentRace && !StateManager::_evalIntroOpen && mission->canRun();
        visible = offerOpen && giver->publiclyVisible();
        inPosition = offerOpen && giver->carInside();
    }
    if (visible != lastFareVisible || inPosition != lastInBox || miniRefresh) {
        if (inPosition) {
            switchTo(startObject, true);
            if (engine::UILabel* info = infoLabel.get())
                info->setText("Completed: " + TT::blue(mission->numStars()) + "/" + TT::blue(4));
            switchTo(arrowObject, false);
            switchTo(objectOf(dotObject), false);
        } else {
            switchTo(startObject, false);
            switchTo(previewObject, visible);
            switchTo(objectOf(dotObject), visible);
            switchTo(arrowObject, visible);
            if (visible) {
                if (engine::UILabel* info = infoLabel.get()) info->setText("Pull over to begin!");
                mission->getMarkerSprite();
                const MissionHandler::Stars held = mission->getStarStates()[0];
                // Each star has an on and an off sprite, switched as opposites so that exactly one
                // of the pair is wanted.
                for (size_t i = 0; i < 4; ++i) {
                    switchTo(sub_star_on[i], held[i]);
                    switchTo(sub_star_off[i], !held[i]);
                }
            }
        }
    }
    if (visible && !inPosition) placePreview(giver);
    miniRefresh = false;
    // Remembered for the next comparison; lastInBox is also what updatePullOver reads right after
    // this.
    lastFareVisible = visible;
    lastInBox = inPosition;
}

void MissionStarter::updatePullOver(float dt) {
    if (!lastInBox) {
        stoppedTime = 0.0f;
        return;
    }
    // Enter starts without waiting for the car to stop. The frame ends here even if the start was
    // refused.
    if (engine::Input::getKeyDown(engine::KeyCode::Return) || engine::Input::getKeyDown(engine::KeyCode::KeypadEnter)) {
        startOffered();
        return;
    }
    Motorcycle_Controller* player = Motorcycle_Controller::playerCar();
    engine::Rigidbody* body = player ? player->body.get() : nullptr;
    const float speed = body ? body->velocity().magnitude() : 0.0f;
    // The stop must be unbroken: one frame at or above kStoppedSpeed puts the timer back to zero.
    // A car without a body has speed 0 and counts as standing.
    stoppedTime = speed < kStoppedSpeed ? stoppedTime + dt : 0.0f;
    if (stoppedTime >= kStoppedTime) startOffered();
}

void MissionStarter::update() {
    if (!started_) start();
    if (!started_) return;
    MissionHandler* mission = _currentMission.get();
    CStartPlayer* giver = targetPerson.get();
    if (!mission || !giver) return;
    const float dt = engine::Time::deltaTime();
    const bool evalUp = Quib_Eval::doingEval;

    const bool changed = updateIcons(mission, evalUp);
    for (const auto& h : blinkySprites) {
        GameObject* blinky = h.get();
        if (!blinky) continue;
        // A change of icons sets every blinking sprite to the blink size, after which each frame
        // closes part of the gap to 1. From a scale of 2 with dt 0.1 the next value is 1.9.
        if (changed) setScale(blinky, xblinkySpriteBlinkSize);
        const float s = blinky->transform()->localScale().x;
        setScale(blinky, s + dt * (1.0f - s));
    }
    // The result screen hides the offer here, because the return below keeps updatePrompt from
    // running while it is up.
    if (evalUp) {
        switchTo(startObject, false);
        switchTo(previewObject, false);
        switchTo(cancelObject, false);
        switchTo(objectOf(dotObject), false);
        switchTo(arrowObject, false);
    }
    updateGO(dt);
    // Icons, blinking and the GO label above carry on even when the game isn't ticking; only the
    // offer and the stop timer wait.
    if (evalUp || !StateManager::shouldThingsTick()) return;
    updatePrompt(mission, giver);
    updatePullOver(dt);
}

// Clears the class-wide handles and the interaction lock; fields belonging to an instance, such as
// its timers, are left alone.
void MissionStarter::resetStatics() {
    disableIngameInteraction = false;
    self.reset();
    _currentMission.reset();
    targetPerson.reset();
}
