/*
 * Introduces a mission or a race and then hands control to the player. popUp decides which of the
 * two it serves, fills the labels and stamps the time; safeUpdate then works from that stamp,
 * typing the text and moving the camera or the race countdown on. Both ways to start play meet in
 * buttonPressed: a mission waits for a press, while the countdown calls it with the play button's
 * name. The timeline flags are class-wide, so popUp must clear them before a countdown can run
 * again.
 */
#include "menus/quib_mission_start.h"

#include <string_view>

#include "menus/menu_helpers.h"
#include "core/screen_manager.h"
#include "core/state_manager.h"
#include "core/tt.h"
#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "engine/ui/color_tags.h"
#include "hud/instructor.h"
#include "menus/layout_check.h"
#include "menus/quib_manager.h"
#include "races/race_handler.h"
#include "races/race_manager.h"
#include "vehicles/cam_smooth_follow.h"
#include "vehicles/motorcycle_controller.h"
#include "world/mission_handler.h"
#include "world/mission_manager.h"

bool Quib_MissionStart::doingIntro = false;
bool Quib_MissionStart::race_doneX = false;
bool Quib_MissionStart::race_done3 = false;
bool Quib_MissionStart::race_camSwitch = false;
bool Quib_MissionStart::race_done2 = false;
bool Quib_MissionStart::race_done1 = false;
bool Quib_MissionStart::race_doneGo = false;
bool Quib_MissionStart::race_transferred = false;

namespace {

// The symbol words the intro's labels draw as pictures.
constexpr std::string_view kSymbols[] = {":star:", ":nostar:"};

// s after the pop-up at which a mission intro moves the camera to the
// mission's first computer-driven car.
constexpr float kMissionCameraDelay = 5.0f;

using menu_helpers::twoDigits;

using menu_helpers::setActive;

void flash(const std::string& text) { Instructor::flash(text, false); }

}  // namespace

void Quib_MissionStart::show() { QuibManager::show("quib_missionstart"); }

// The bonus rule is ignored for the first race. A symbol word used here has to be listed in
// kSymbols too, or typedPart would cut through it and show its raw letters while typing.
std::string Quib_MissionStart::rulesText(bool firstRace, const std::string& bonusRule) {
    if (firstRace) return ":nostar: No stars here! Strap in, driver.";
    return ":star::star::star: - Finish [ffff60]Top 3[-]\n:star: - " + bonusRule;
}

// Steps over one plain character or one whole tag or symbol at a time until the cut is reached.
// With ":star: ok", 3 characters give an empty string because the symbol needs 6, while 6 give
// ":star:" and 8 give ":star: o".
std::string Quib_MissionStart::typedPart(const std::string& text, int chars) {
    // Counts below zero become 0 before the cast, since a negative int turned into size_t would be
    // huge and reveal the whole text.
    const size_t cut = chars <= 0 ? 0 : std::min(text.size(), static_cast<size_t>(chars));
    // Walk the whole words before the cut: a tag or symbol that starts
    // before it and ends after it is left out whole.
    size_t i = 0;
    while (i < cut) {
        size_t word = 0;
        if (text[i] == '[') word = engine::ColorTags::tagLength(text, i);
        if (text[i] == ':')
            for (std::string_view symbol : kSymbols)
                if (std::string_view(text).substr(i, symbol.size()) == symbol) word = symbol.size();
        // A bracket or colon that opens no tag or symbol leaves the length at 0 and is passed as a
        // plain character, which keeps the loop moving.
        if (word == 0) {
            ++i;
            continue;
        }
        if (i + word > cut) return text.substr(0, i);
        i += word;
    }
    return text.substr(0, cut);
}

// --- actions ---------------------------------------------------------------------------------

void Quib_MissionStart::buttonPressed(const std::string& inString) {
    // Also reached from runRaceTimeline at the end of a countdown. Mission and race are looked up
    // afresh and each is handled only if present, so with neither the press just closes the screen
    // and sets the timer.
    if (inString == "btn_play") {
        popDown(false);
        if (MissionHandler* mission = MissionManager::currentMission.get()) {
            mission->setCurrentState(MissionHandler::MissionState::state_get_contraband);
            // The intro looked at the fleeing car; the run is driven from the player's.
            CamSmoothFollow::rigidBodyOverride.reset();
            if (Motorcycle_Controller* player = Motorcycle_Controller::playerCar()) player->sendToCamera(true);
        }
        if (RaceHandler* race = RaceManager::currentRace.get()) race->myState = RaceHandler::RaceState::PLAYING;
        // About 0.1 s later the screen manager closes the intro flag and shows the HUD.
        Screen_Manager::debugTimer = 0.1f;
    } else if (inString == "btn_cancel") {
        // Without a current mission the press does nothing and the screen stays up. The pointer is
        // taken before the screen closes because MissionEnded needs the same mission afterwards.
        MissionHandler* mission = MissionManager::currentMission.get();
        if (!mission) return;
        popDown(false);
        StateManager::evalIntroClosed();
        MissionManager::MissionEnded(mission, true);
        flash("Mission " + TT::red("cancelled!"));
    } else {
        QuibMenu::buttonPressed(inString);
    }
}

// --- the frame ---------------------------------------------------------------------------------

void Quib_MissionStart::type(const std::string& text) {
    const float now = engine::Time::time();
    // At most one more character appears per call, so long frames slow the typing instead of
    // skipping letters. For "abc" the label gets 0, 1, 2 and then 3 characters; the counter ends
    // at 4, past the length, and stops further updates. The first, empty text clears the
    // placeholder set by popUp.
    if (charsCopied > static_cast<int>(text.size()) || now - lastUpdateTime <= minUpdateTime) return;
    if (engine::UILabel* label = descriptionLabel.get()) label->setText(typedPart(text, charsCopied));
    ++charsCopied;
    lastUpdateTime = now;
}

// Goes through the whole table on each call and runs the steps whose mark has passed and whose
// flag is down. If the first call comes at 3.2 s, the HUD, "3", the camera switch and "2" run in
// that one call; at exactly 3.0 s the "2" would still wait.
void Quib_MissionStart::runRaceTimeline(float elapsed) {
    const struct Step {
        float mark;
        bool* done;
        void (*run)();
    } steps[] = {
        {1.8f, &race_doneX,
         [] {
             if (Screen_Manager* screens = Screen_Manager::Instance.get()) screens->ShowHud(true, false);
         }},
        {2.0f, &race_done3,
         [] {
             flash("");
             flash("");
             flash(TT::red("3"));
         }},
        {2.5f, &race_camSwitch,
         [] {
             if (Motorcycle_Controller* car = Motorcycle_Controller::playerCar()) car->sendToCamera(false);
             CamSmoothFollow::rigidBodyOverride.reset();
         }},
        {3.0f, &race_done2, [] { flash(TT::red("2")); }},
        {4.0f, &race_done1, [] { flash(TT::red("1")); }},
        {5.0f, &race_doneGo,
         [] {
             flash("");
             flash("");
             flash("GO");
             // The race counts as started at GO, while the intro is still up; its state turns to
             // PLAYING only at the hand-over.
             RaceManager::IsRaceStarted = true;
         }},
        {5.5f, &race_transferred,
         [] {
             flash("");
             flash("");
         }},
    };
    for (const Step& step : steps) {
        if (*step.done || elapsed <= step.mark) continue;
        *step.done = true;
        // The flag is already up when the step runs, so a step that led back into this loop could
        // not run twice. The hand-over sits outside the table because these plain function
        // pointers carry no object to call buttonPressed on.
        step.run();
        // The hand-over pops the screen down; nothing of the intro runs after it.
        if (step.done == &race_transferred) buttonPressed("btn_play");
    }
}

void Quib_MissionStart::showButtons() {
    const bool raceRuns = kind == Kind::race && RaceManager::currentRace;
    setActive(btn_play, !raceRuns);
    setActive(btn_cancel, kind == Kind::mission);
}

void Quib_MissionStart::safeUpdate() {
    const float dt = engine::Time::deltaTime();
    blinkSpeed += dt;
    if (blinkSpeed > 0.5f) {
        blinkSpeed = 0.0f;
        if (engine::UIWidget* blink = blinkWidget.get()) blink->setAlpha(blink->alpha() < 0.5f ? 1.0f : 0.00001f);
    }
    showButtons();

    const float now = engine::Time::time();
    if (kind == Kind::mission) {
        MissionHandler* mission = MissionManager::currentMission.get();
        if (!mission) return;
        mission->refreshStart();
        type(mission->missionText);
        // The stamp is cleared only once a car is found, so a mission without one yet is tried
        // again each frame and the camera moves just once. A car without a rigid body still ends
        // the search and leaves the override as it was.
        if (poppedUpTime != -1.0f && now - poppedUpTime > kMissionCameraDelay) {
            if (Motorcycle_Controller* car = mission->getFirstAICar()) {
                car->sendToCamera(false);
                if (auto* body = car->getComponent<engine::Rigidbody>()) CamSmoothFollow::rigidBodyOverride = body;
                poppedUpTime = -1.0f;
            }
        }
    } else if (kind == Kind::race) {
        if (RaceHandler* race = RaceManager::currentRace.get()) race->refreshStart();
        type(rules_);
        if (poppedUpTime != -1.0f) runRaceTimeline(now - poppedUpTime);
    }
}

// --- lifecycle -----------------------------------------------------------------------------------

void Quib_MissionStart::safeStart() {
    if (engine::GameObject* blink = blinkText.get()) blinkWidget = blink->getComponent<engine::UIWidget>();
    reportMissingLayout(*this, {{"title label", static_cast<bool>(titleLabel)},
                                {"description label", static_cast<bool>(descriptionLabel)},
                                {"blinking prompt", static_cast<bool>(blinkWidget)},
                                {"play button", static_cast<bool>(btn_play)}});
}

void Quib_MissionStart::popUp() {
    doingIntro = true;
    race_doneX = race_done3 = race_camSwitch = race_done2 = race_done1 = race_doneGo = race_transferred = false;
    poppedUpTime = engine::Time::time();

    MissionHandler* mission = MissionManager::currentMission.get();
    RaceHandler* race = RaceManager::currentRace.get();
    // A mission wins when both exist. The rest of this function relies on the choice: it uses the
    // mission or race pointer without a null check wherever the kind names it.
    kind = mission ? Kind::mission : race ? Kind::race : Kind::none;
    const std::string number = mission ? twoDigits(mission->missionNumber + 1)
                               : race  ? twoDigits(race->raceNumber + 1)
                                       : std::string();

    std::string title = "Loading...";
    if (kind == Kind::mission) {
        title = "[ffff88]" + (number.empty() ? std::string("Mission") : number) + "[-] : " + mission->missionTitle + "!";
    } else if (kind == Kind::race) {
        title = RaceManager::isFirstRace ? "[ffff88] Quick Tutorial [-]"
                                         : "[ffff88]" + number + "[-] : " + race->raceTitle + "!";
        // Kept as a member because it is typed over many later frames, even if the race handler
        // goes away meanwhile.
        rules_ = rulesText(RaceManager::isFirstRace, RaceHandler::miniStringForBonusType(race->myBonusType));
    }
    if (engine::UILabel* label = titleLabel.get()) label->setText(title);
    if (engine::UILabel* label = descriptionLabel.get()) label->setText("...");
    charsCopied = 0;
    lastUpdateTime = 0.0f;

    for (const auto* walkie : {&walkie_start, &walkie_end, &walkie_ingame})
        if (engine::UIWidget* w = walkie->get()) w->setAlpha(0.0f);
    if (walkie_ingame && walkie_start) {
        engine::Transform* from = walkie_start->transform();
        walkie_ingame->transform()->setLocalPosition(from->localPosition());
        walkie_ingame->transform()->setLocalRotation(from->localRotation());
    }
    StateManager::evalIntroOpened();
    if (kind == Kind::race) race->myState = RaceHandler::RaceState::INTRO;
    showButtons();
    QuibMenu::popUp();
}

void Quib_MissionStart::didPopUp() { QuibMenu::didPopUp(); }

void Quib_MissionStart::popDown(bool forced) {
    doingIntro = false;
    QuibMenu::popDown(forced);
}

void Quib_MissionStart::didPopDown(bool /*forced*/) {
    // Cleared again for a close that arrives here without passing through popDown. The base class
    // is given false whatever the caller passed.
    doingIntro = false;
    QuibMenu::didPopDown(false);
}

void Quib_MissionStart::resetStatics() {
    doingIntro = false;
    race_doneX = race_done3 = race_camSwitch = race_done2 = race_done1 = race_doneGo = race_transferred = false;
}
