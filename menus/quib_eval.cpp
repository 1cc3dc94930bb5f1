#include "menus/quib_eval.h"

#include "core/game_manager.h"
#include "core/screen_manager.h"
#include "core/state_manager.h"
#include "core/tt.h"
#include "engine/core/log.h"
#include "hud/instructor.h"
#include "menus/quib_manager.h"
#include "races/race_handler.h"
#include "races/race_manager.h"

bool Quib_Eval::doingEval = false;
engine::Handle<Quib_Eval> Quib_Eval::self;

void Quib_Eval::show() {
    engine::Log::log("Showtrace");
    QuibManager::show("quib_eval");
}

void Quib_Eval::popUp() {
    wasFirstRace = RaceManager::isFirstRace;
    RaceManager::isFirstRace = false;
    panel = wasFirstRace ? 1 : 0;
    for (int i = 0; i < 3; ++i) Instructor::flash("", false);
    doingEval = true;
    self = this;
    if (GameManager* gm = GameManager::Instance.get()) gm->hideAllPrefabs();
    StateManager::evalOpened();
    if (engine::UILabel* label = placeLabel.get()) {
        const int p = RaceManager::getPositionForCompetitor(0);
        label->setText(wasFirstRace ? "[FFFFFF]Tutorial complete[-]"
                                    : "[FFFFFF]You finished " + TT::green(RaceManager::stringFromPosition(p)) + "[-]");
    }
    QuibMenu::popUp();
}

void Quib_Eval::buttonPressed(const std::string& inString) {
    if (inString == "btn_eval_retry") evalRetry();
    if (inString == "btn_eval_close") evalClose(true);
}

void Quib_Eval::evalRetry() {
    if (RaceHandler* race = RaceManager::lastRace.get()) race->deSpawn();
    if (Quib_Eval* screen = self.get()) screen->popDown(false);
    StateManager::evalClosed();
    RaceManager::startRace(RaceManager::lastRace.get());
}

void Quib_Eval::evalClose(bool returnToMenu) {
    engine::Log::log("MissionMode? False");
    if (RaceHandler* race = RaceManager::lastRace.get())
        race->deSpawn();
    else
        engine::Log::log("Can't wipe last race");
    doingEval = false;
    if (Quib_Eval* screen = self.get()) screen->popDown(false);
    StateManager::evalClosed();
    Screen_Manager* screens = Screen_Manager::Instance.get();
    if (!returnToMenu && screens) screens->ShowHud(false, true);
    if (screens) screens->buttonPressed("global_garage");
}

void Quib_Eval::popDown(bool forced) {
    doingEval = false;
    QuibMenu::popDown(forced);
}

void Quib_Eval::didPopDown(bool forced) {
    doingEval = false;
    QuibMenu::didPopDown(false);
    (void)forced;
}
