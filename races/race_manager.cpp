#include "races/race_manager.h"

#include "races/race_handler.h"

engine::Handle<RaceHandler> RaceManager::currentRace;
engine::Handle<RaceHandler> RaceManager::lastRace;
bool RaceManager::isFirstRace = true;
bool RaceManager::isTutorial = false;

bool RaceManager::doingTutorialEffect() { return false; }

void RaceManager::resetStatics() {
    currentRace.reset();
    lastRace.reset();
    isFirstRace = true;
    isTutorial = false;
}
