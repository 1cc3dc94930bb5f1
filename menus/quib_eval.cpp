/*
 * Presents the result of a race or mission and pays its reward star by star. popUp settles which
 * of the two it is, copies the prize and star states into the screen, and raises doingEval; while
 * that flag is up, safeUpdate runs doEval, which lights each star when its time comes and lets
 * blip pay for it. evalRetry and evalClose lead away: they despawn the finished run, pop the
 * screen down and close the StateManager flag before anything else opens. Both reach the screen
 * through the static self, which popUp sets.
 */
#include "menus/quib_eval.h"

#include "menus/menu_helpers.h"
#include "core/game_manager.h"
#include "core/screen_manager.h"
#include "core/sound_handler.h"
#include "core/state_manager.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_widget.h"
#include "hud/instructor.h"
#include "menus/layout_check.h"
#include "menus/quib_manager.h"
#include "races/race_handler.h"
#include "races/race_manager.h"
#include "services/rating_popup_manager.h"
#include "vehicles/police_sirens.h"
#include "vehicles/vehicle_manager.h"
#include "world/mission_handler.h"
#include "world/mission_manager.h"
#include "world/mission_starter.h"

engine::Handle<Quib_Eval> Quib_Eval::self;
bool Quib_Eval::doingEval = false;

namespace {

// The reward label's colour once the race's prize is paid.
const engine::Color kPrizeYellow(255 / 255.0f, 235 / 255.0f, 4 / 255.0f, 1.0f);

// When each star of each row lights, s after the screen came up.
constexpr float kThisRunMarks[4] = {1.0f, 1.25f, 1.5f, 1.75f};
// The second row starts 0.1 s after the first has finished at 1.75. Marks must stay in ascending
// order for the stars to light from left to right.
constexpr float kAllTimeMarks[4] = {1.85f, 1.95f, 2.05f, 2.14f};

using menu_helpers::setActive;

void setAlpha(const engine::Handle<engine::GameObject>& object, float alpha) {
    if (engine::GameObject* o = object.get())
        if (auto* widget = o->getComponent<engine::UIWidget>()) widget->setAlpha(alpha);
}

// Returns a reference, so the empty handle it falls back on has to be static. Star 3 of a list
// with three entries yields that empty handle, which setActive and setAlpha ignore, so a short row
// loses its images but not its payments.
template <class List>
const engine::Handle<engine::GameObject>& at(const List& list, int i) {
    static const engine::Handle<engine::GameObject> none;
    return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)] : none;
}

std::string grouped(int value) { return engine::toString(value, "N0"); }

// Why the garage would refuse to open now, or "" when it would open.
std::string shutGarageGate() {
    // The first closed gate supplies the reason, so with several closed the log names only the
    // earliest in this order.
    if (StateManager::_backScreenOpen) return "the quit dialog is open";
    if (StateManager::_returnButtonOpen) return "the return dialog is open";
    if (StateManager::_currentlyLoading) return "a load is under way";
    if (StateManager::_controlSelectOpen) return "the level select is open";
    if (StateManager::_carSelectOpen) return "the garage is already open";
    if (RaceManager::doingTutorialEffect()) return "a race lesson is showing";
    return "";
}

}  // namespace

void Quib_Eval::show() {
    engine::Log::log("Showtrace");
    QuibManager::show("quib_eval");
}

// A race is assumed only when both mission references are empty; a last mission that is still set
// is enough to make this a mission result. The answer is worked out afresh on each call, so it can
// change as missions start or go.
bool Quib_Eval::missionResult() { return static_cast<bool>(MissionManager::lastMission) || MissionManager::currentMission; }

// --- actions ---------------------------------------------------------------------------------

void Quib_Eval::buttonPressed(const std::string& inString) {
    if (inString == "btn_eval_retry") {
        evalRetry();
    } else if (inString == "btn_eval_close") {
        // The saved "rate" key outlives the session, so the rating screen is offered from here
        // once per set of preferences. It is asked for before evalClose, and so comes up even when
        // the garage is refused and the results stay.
        if (!engine::PlayerPrefs::hasKey("rate") && needShowRate) {
            if (RatingPopupManager* rating = RatingPopupManager::instance.get()) rating->ShowScreen(false);
            engine::PlayerPrefs::setInt("rate", 1);
            needShowRate = false;
        }
        evalClose(true);
    } else {
        QuibMenu::buttonPressed(inString);
    }
}

void Quib_Eval::evalRetry() {
    // Read once, before anything is despawned or started, so that the clean-up and the restart
    // below take the same branch.
    const bool mission = missionResult();
    if (mission) {
        if (!doingEval) engine::Log::error("Quib_Eval recieved a press while no menu visible");
        if (MissionHandler* last = MissionManager::lastMission.get()) last->deSpawn();
    } else if (RaceHandler* race = RaceManager::lastRace.get()) {
        race->deSpawn();
    } else {
        engine::Log::warning("Quib_Eval: no race to retry; the result screen closes instead");
        evalClose(true);
        return;
    }
    if (Quib_Eval* screen = self.get()) screen->popDown(false);
    // popDown closes this flag too; the call here covers the case where self is empty and no
    // screen was popped down.
    StateManager::evalClosed();
    if (mission) {
        // The mission that ended, not the one a giver offers: givers go on
        // writing the offer behind this screen.
        MissionManager::MissionStarted(MissionManager::lastMission.get(), true);
        if (MissionStarter* starter = MissionStarter::self.get()) {
            starter->miniRefresh = true;
            starter->showGO();
        }
    } else {
        RaceManager::startRace(RaceManager::lastRace.get());
    }
}

void Quib_Eval::evalClose(bool returnToMenu) {
    // Kept in a local for the same reason as in evalRetry. Nothing has been changed yet when the
    // gate is checked, so a refusal leaves the run, the screen and the flags as they were.
    const bool mission = missionResult();
    engine::Log::log(std::string("MissionMode? ") + (mission ? "True" : "False"));
    // With the garage's gate shut the screen would go and leave no HUD and no
    // menu: it stays up until the gate opens and the player presses again.
    if (const std::string shut = shutGarageGate(); !shut.empty()) {
        engine::Log::warning("Quib_Eval: the garage cannot open (" + shut + "); the result screen stays up");
        return;
    }
    if (mission) {
        if (!doingEval) engine::Log::error("Mission starter recieved a press while no menu visible");
        if (MissionHandler* last = MissionManager::lastMission.get()) last->deSpawn();
    } else if (RaceHandler* race = RaceManager::lastRace.get()) {
        race->deSpawn();
    } else {
        engine::Log::log("Can't wipe last race");
    }
    doingEval = false;
    if (Quib_Eval* screen = self.get()) screen->popDown(false);
    StateManager::evalClosed();
    Screen_Manager* screens = Screen_Manager::Instance.get();
    if (!returnToMenu && screens) screens->ShowHud(false, true);
    // The garage is requested last, after the result flag has been closed, because it stays shut
    // while that flag is up.
    if (screens) screens->buttonPressed("global_garage");
}

// Shows one page and hides the others; an index outside the list hides them all. popUp uses 1 for
// the tutorial page and 0 for the results.
void Quib_Eval::gotoPanel(int inVal) {
    for (size_t i = 0; i < panels.size(); ++i) setActive(panels[i], static_cast<int>(i) == inVal);
}

// --- the blips -------------------------------------------------------------------------------------

void Quib_Eval::blip(int star, bool allTime, bool earned) {
    if (engine::AudioSource* source = audioSource.get()) {
        // An earned star sounds higher than a missed one.
        source->setPitch(earned ? 1.1f : 0.9f);
        source->play();
    }
    const auto& on = allTime ? alltimeOn : starSpritesOn;
    const auto& off = allTime ? alltimeOff : starSpritesOff;
    setActive(at(on, star), earned);
    setActive(at(off, star), !earned);
    setAlpha(at(on, star), 1.0f);
    setAlpha(at(off, star), 1.0f);
    // Both rows share these captions. A star missed in this run but held from before gets its
    // caption only when the all-time row reaches it.
    setActive(at(rewardText, star), earned);
    if (!earned) return;
    // The first star of this run pays the level's prize. Every other earned star, including the
    // first of the all-time row, pays kStarReward. totalPrize grows by the same amount as the
    // player's money, so the label matches what was paid.
    if (!allTime && star == 0) {
        totalPrize += prize;
        if (engine::UILabel* label = levelRewardText.get()) label->setColor(kPrizeYellow);
        VehicleManager::ChangePlayerMoney(prize, true);
        engine::Log::log("I save stars and money");
    } else {
        totalPrize += kStarReward;
        VehicleManager::ChangePlayerMoney(kStarReward, true);
    }
}

void Quib_Eval::doEval() {
    if (engine::UILabel* label = bonusText.get()) {
        if (!missionResult()) {
            if (RaceHandler* race = RaceManager::lastRace.get())
                label->setText(RaceHandler::stringForBonusType(race->myBonusType));
        } else if (MissionHandler* mission = MissionManager::lastMission.get()) {
            // The cast drops the fraction: 90.7 shows as 90 s.
            label->setText("Time bonus: [ffff60]" + std::to_string(static_cast<int>(mission->allotedTime)) + " s[-]");
        }
    }
    evalTime += engine::Time::deltaTime();
    // On the tutorial page the clock runs but no star lights or pays.
    if (wasFirstRace) return;
    for (int s = 0; s < 4; ++s) {
        // The flag is set before the blip, so a star pays once per pop-up however many frames
        // follow. A long frame catches up: if the clock jumps from 0.9 to 1.6, stars 0, 1 and 2
        // (marks 1.0, 1.25 and 1.5) all light in that frame.
        if (blippedStar[s] || evalTime <= kThisRunMarks[s]) continue;
        blippedStar[s] = true;
        blip(s, false, recentStarVals[2][s]);
    }
    for (int s = 0; s < 4; ++s) {
        if (blippedStarAllTime[s] || evalTime <= kAllTimeMarks[s]) continue;
        blippedStarAllTime[s] = true;
        // The all-time row also counts this run, so a star won just now shows as held there even
        // if row 1 of the states lacks it.
        blip(s, true, recentStarVals[2][s] || recentStarVals[1][s]);
    }
    // Set after both loops, so the total includes the stars lit in this frame.
    if (engine::UILabel* label = levelRewardText.get())
        label->setText(totalPrize != 0 ? "Reward: " + grouped(totalPrize) : "No Reward");
}

// --- the frame -------------------------------------------------------------------------------------

void Quib_Eval::reapplyAnchors() {
    // The picture has its own anchors, apart from those of the screen's widget. They are applied
    // after the picture has been moved and again once the screen is up.
    if (engine::GameObject* picture = img_eval.get())
        if (auto* widget = picture->getComponent<engine::UIWidget>()) widget->updateAnchors();
    if (auto* widget = getComponent<engine::UIWidget>()) widget->updateAnchors();
}

void Quib_Eval::safePoppingUp() {
    // A mission has no placing: none of the pictures shows.
    const int place = missionResult() ? -1 : RaceManager::getPositionForCompetitor(0);
    // A place outside the six pictures shows none of them.
    for (int i = 0; i < static_cast<int>(img_eval_sources.size()); ++i) setActive(img_eval_sources[i], i == place);
    // Leaving here keeps img_eval on the picture chosen last, which is now hidden.
    if (place < 0 || place >= static_cast<int>(img_eval_sources.size())) return;
    img_eval = img_eval_sources[static_cast<size_t>(place)];
    engine::GameObject* picture = img_eval.get();
    engine::GameObject* start = img_eval_start.get();
    if (picture && start) {
        // The chosen picture takes the start object's local position and rotation, so a reused one
        // does not begin where it was left.
        picture->transform()->setLocalPosition(start->transform()->localPosition());
        picture->transform()->setLocalRotation(start->transform()->localRotation());
    }
    reapplyAnchors();
}

void Quib_Eval::safeStart() {
    // These are the sizes the code counts on: four time marks per star row, and pages 0 and 1 in
    // gotoPanel. A wrong size is only reported, since the lookups check their bounds.
    reportMissingLayout(*this, {{"placing pictures", img_eval_sources.size() == 6},
                                {"reward label", static_cast<bool>(levelRewardText)},
                                {"bonus label", static_cast<bool>(bonusText)},
                                {"star rows", starSpritesOn.size() == 4 && starSpritesOff.size() == 4 &&
                                                  alltimeOn.size() == 4 && alltimeOff.size() == 4},
                                {"panels", panels.size() == 2}});
}

void Quib_Eval::safeUpdate() {
    if (doingEval) doEval();
}

// --- lifecycle ---------------------------------------------------------------------------------------

void Quib_Eval::popUp() {
    for (const auto& button : buttons) setActive(button, true);
    const bool mission = missionResult();
    if (engine::UILabel* title = titleText.get())
        title->setText(mission ? "[FFFFFF]Mission results[-]" : "[FFFFFF]Race results[-]");
    // The race still marked as current wins over the last one. With neither, race is null, the
    // prize is 0 and no star counts as earned.
    RaceHandler* race = RaceManager::currentRace ? RaceManager::currentRace.get() : RaceManager::lastRace.get();
    // Worked out anew at each pop-up: race numbers 0 and 1 qualify, missions do not. buttonPressed
    // reads it when the player closes the screen.
    needShowRate = !mission && race && (race->raceNumber == 0 || race->raceNumber == 1);

    // The tutorial's page is the first race's; a mission result never shows it
    // nor spends it.
    wasFirstRace = !mission && RaceManager::isFirstRace;
    // Cleared only after wasFirstRace has taken its value; the other way round the tutorial page
    // would never show.
    if (!mission) RaceManager::isFirstRace = false;
    gotoPanel(wasFirstRace ? 1 : 0);

    for (int i = 0; i < 3; ++i) Instructor::flash("", false);
    doingEval = true;
    totalPrize = 0;
    self = this;
    if (GameManager* manager = GameManager::Instance.get()) manager->hideAllPrefabs();
    MissionHandler* ended =
        MissionManager::currentMission ? MissionManager::currentMission.get() : MissionManager::lastMission.get();
    // Fixed here for the whole showing, since blip pays this amount later and the first caption
    // quotes it.
    prize = mission ? (ended ? ended->levelPrize : 0) : race ? race->levelPrize : 0;
    if (policeSirens* sirens = policeSirens::Instance.get(); sirens && sirens->quibp_enabled) sirens->ToggleSirens();
    StateManager::evalOpened();

    if (engine::UILabel* label = levelRewardText.get()) {
        label->setText("No Reward");
        // Undoes the yellow that blip left on the label in an earlier showing.
        label->setColor(engine::Color::white);
    }
    evalTime = 0.0f;
    // Without this reset the flags of the previous showing would keep the stars dark and unpaid.
    blippedStar = {};
    blippedStarAllTime = {};
    for (const auto* row : {&starSpritesOn, &starSpritesOff, &alltimeOn, &alltimeOff})
        for (const auto& image : *row) {
            // Hidden and at half alpha until blip picks the earned or the missed image of each
            // pair and makes both opaque.
            setActive(image, false);
            setAlpha(image, 0.5f);
        }
    for (size_t i = 0; i < rewardText.size(); ++i) {
        setActive(rewardText[i], false);
        // Caption 0 quotes the level's prize and the rest kStarReward, matching what blip pays in
        // the first row.
        if (engine::GameObject* caption = rewardText[i].get())
            if (auto* label = caption->getComponent<engine::UILabel>())
                label->setText("+" + grouped(i == 0 ? prize : kStarReward));
    }

    // Emptied first, so that a result without a race or mission does not reuse the stars of the
    // one before.
    recentStarVals = {};
    if (mission) {
        MissionHandler* current =
            MissionManager::currentMission ? MissionManager::currentMission.get() : MissionManager::lastMission.get();
        if (current) recentStarVals = current->getStarStates();
        engine::Log::log("Mission mode = true");
    } else {
        // No race: nothing was earned or held.
        if (race) recentStarVals = race->getStarStates();
        engine::Log::log("Mission mode = false");
    }
    SoundHandler::playClip(SoundHandler::Sounds::woo);
    // The base pop-up runs last, when texts, stars and pages are already prepared.
    QuibMenu::popUp();
}

void Quib_Eval::didPopUp() {
    reapplyAnchors();
    QuibMenu::didPopUp();
}

void Quib_Eval::popDown(bool forced) {
    // Lowering the flag stops doEval, so stars whose mark has not been reached are neither lit nor
    // paid: a pop-down at 1.3 s leaves this run's stars 0 and 1 as the only ones judged.
    doingEval = false;
    // Every way off this screen closes its flag, or the garage and the
    // select would stay shut behind it.
    StateManager::evalClosed();
    QuibMenu::popDown(forced);
}

void Quib_Eval::didPopDown(bool /*forced*/) {
    doingEval = false;
    StateManager::evalClosed();
    QuibMenu::didPopDown(false);
}

// Both values belong to the class, so they outlast any one screen and need clearing by hand.
void Quib_Eval::resetStatics() {
    self.reset();
    doingEval = false;
}
