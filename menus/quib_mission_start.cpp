#include "menus/quib_mission_start.h"

#include "core/screen_manager.h"
#include "core/state_manager.h"
#include "core/tt.h"
#include "engine/core/log.h"
#include "engine/scene/time.h"
#include "hud/instructor.h"
#include "menus/quib_manager.h"
#include "races/race_handler.h"
#include "races/race_manager.h"
#include "vehicles/cam_smooth_follow.h"
#include "vehicles/motorcycle_controller.h"

bool Quib_MissionStart::doingIntro = false;
bool Quib_MissionStart::race_doneX = false, Quib_MissionStart::race_done3 = false,
     Quib_MissionStart::race_camSwitch = false, Quib_MissionStart::race_done2 = false,
     Quib_MissionStart::race_done1 = false, Quib_MissionStart::race_doneGo = false,
     Quib_MissionStart::race_transferred = false;

namespace {

// Two blanks first push the older lines out, so each count stands alone.
void flashAlone(const std::string& text) {
    Instructor::flash("", false);
    Instructor::flash("", false);
    Instructor::flash(text, false);
}

}  // namespace

void Quib_MissionStart::show() { QuibManager::show("quib_missionstart"); }

void Quib_MissionStart::popUp() {
    doingIntro = true;
    race_doneX = race_done3 = race_camSwitch = race_done2 = race_done1 = race_doneGo = race_transferred = false;
    poppedUpTime = engine::Time::time();
    StateManager::evalIntroOpened();
    if (RaceHandler* race = RaceManager::currentRace.get()) race->myState = RaceHandler::RaceState::INTRO;
    QuibMenu::popUp();
}

void Quib_MissionStart::safeUpdate() {
    RaceHandler* race = RaceManager::currentRace.get();
    if (!race || poppedUpTime < 0.0f) return;
    race->refreshStart();
    const float t = engine::Time::time() - poppedUpTime;
    // Marks are strict and run in table order, so a long frame runs every step it passed.
    if (t > 1.8f && !race_doneX) {
        race_doneX = true;
        if (Screen_Manager* screens = Screen_Manager::Instance.get()) screens->ShowHud(true, false);
    }
    if (t > 2.0f && !race_done3) {
        race_done3 = true;
        flashAlone(TT::red("3"));
    }
    if (t > 2.5f && !race_camSwitch) {
        race_camSwitch = true;
        if (Motorcycle_Controller* car = Motorcycle_Controller::playerCar()) car->sendToCamera(false);
        CamSmoothFollow::rigidBodyOverride.reset();
    }
    if (t > 3.0f && !race_done2) {
        race_done2 = true;
        Instructor::flash(TT::red("2"), false);
    }
    if (t > 4.0f && !race_done1) {
        race_done1 = true;
        Instructor::flash(TT::red("1"), false);
    }
    if (t > 5.0f && !race_doneGo) {
        race_doneGo = true;
        flashAlone("GO");
        RaceManager::IsRaceStarted = true;
    }
    if (t > 5.5f && !race_transferred) {
        race_transferred = true;
        Instructor::flash("", false);
        Instructor::flash("", false);
        buttonPressed("btn_play");
    }
}

void Quib_MissionStart::buttonPressed(const std::string& inString) {
    if (inString != "btn_play") return;
    popDown(false);
    if (RaceHandler* race = RaceManager::currentRace.get()) race->myState = RaceHandler::RaceState::PLAYING;
    // The game core closes the intro and shows the HUD a moment later.
    Screen_Manager::debugTimer = 0.1f;
}

void Quib_MissionStart::popDown(bool forced) {
    doingIntro = false;
    QuibMenu::popDown(forced);
}

void Quib_MissionStart::didPopDown(bool forced) {
    doingIntro = false;
    QuibMenu::didPopDown(false);
    (void)forced;
}

void Quib_MissionStart::resetStatics() {
    doingIntro = false;
    race_doneX = race_done3 = race_camSwitch = race_done2 = race_done1 = race_doneGo = race_transferred = false;
}
