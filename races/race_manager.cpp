#include "races/race_manager.h"

#include "races/race_handler.h"

engine::Handle<RaceHandler> RaceManager::currentRace;
engine::Handle<RaceHandler> RaceManager::lastRace;
bool RaceManager::isFirstRace = true;
bool RaceManager::isTutorial = false;
bool RaceManager::midRace = false;
bool RaceManager::IsRaceStarted = false;
bool RaceManager::initialised = false;

bool RaceManager::doingTutorialEffect() { return false; }

void RaceManager::cancelRace(bool restart) {
    if (!currentRace) return;
    lastRace = currentRace;
    if (!restart) currentRace.reset();
    midRace = restart;
}

void RaceManager::resetStatics() {
    currentRace.reset();
    lastRace.reset();
    isFirstRace = true;
    isTutorial = false;
    midRace = false;
    IsRaceStarted = false;
    initialised = false;
}
