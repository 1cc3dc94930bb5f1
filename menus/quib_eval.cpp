#include "menus/quib_eval.h"

#include "engine/core/log.h"
#include "menus/quib_manager.h"
#include "core/state_manager.h"
#include "races/race_manager.h"

bool Quib_Eval::doingEval = false;

void Quib_Eval::show() {
    engine::Log::log("Showtrace");
    QuibManager::show("quib_eval");
}

void Quib_Eval::popUp() {
    QuibMenu::popUp();
    doingEval = true;
    RaceManager::isFirstRace = false;
    StateManager::evalOpened();
}

void Quib_Eval::didPopDown(bool forced) {
    doingEval = false;
    QuibMenu::didPopDown(forced);
}
