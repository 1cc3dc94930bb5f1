/*
 * Decides whether a screen may open and whether the game may tick, combining the open flags with
 * the live state of the race, menus and vehicles. The gates build on one another: the racer gate
 * adds a current race to the general tick gate, which ends in allClear.
 */
#include "core/state_manager.h"

#include "core/game_manager.h"
#include "menus/quib_eval.h"
#include "menus/quib_manager.h"
#include "races/race_handler.h"
#include "races/race_manager.h"
#include "vehicles/bike_control.h"
#include "vehicles/car_main.h"
#include "vehicles/garage_camera.h"

bool StateManager::_backScreenOpen = false;
bool StateManager::_controlSelectOpen = false;
bool StateManager::_carSelectOpen = false;
bool StateManager::_returnButtonOpen = false;
bool StateManager::_currentlyLoading = false;
bool StateManager::_evalOpen = false;
bool StateManager::_evalIntroOpen = false;
bool StateManager::levelLoaded = false;

bool StateManager::allClear() {
    // The two evaluation flags are not tested, so an open evaluation alone does not close this
    // gate.
    return !_backScreenOpen && !_controlSelectOpen && !_carSelectOpen && !_returnButtonOpen && !_currentlyLoading &&
           !RaceManager::doingTutorialEffect();
}

bool StateManager::carSelectAvailable() {
    // Leaves out its own flag, so it can stay true while the car select is open, but unlike
    // allClear it does test _evalOpen.
    return !_backScreenOpen && !_controlSelectOpen && !_returnButtonOpen && !_currentlyLoading && !_evalOpen;
}

bool StateManager::backscreenAvailable() {
    return !_backScreenOpen && !_currentlyLoading && !RaceManager::doingTutorialEffect();
}

bool StateManager::shouldThingsTick() {
    if (!GameManager::Instance) return false;
    const bool inGame = GameManager::playerInGame();
    const bool inGarage = GameManager::playerInGarage();
    if (!inGame && !inGarage) return false;
    if (inGarage && !GarageCamera::self) return false;
    // Either vehicle is enough; ticking waits only while both are absent.
    if (inGame && !CarMain::Instance && !BikeControl::Instance) return false;
    if (QuibManager::self && QuibManager::activeMenus() && !Quib_Eval::doingEval) return false;
    return allClear();
}

bool StateManager::shouldRacersTick() {
    if (!RaceManager::currentRace) return false;
    return shouldThingsTick();
}

void StateManager::resetStatics() {
    _backScreenOpen = _controlSelectOpen = _carSelectOpen = _returnButtonOpen = false;
    _currentlyLoading = _evalOpen = _evalIntroOpen = false;
    levelLoaded = false;
}
