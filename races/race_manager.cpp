#include "races/race_manager.h"

#include "races/race_handler.h"

engine::Handle<RaceHandler> RaceManager::currentRace;
engine::Handle<RaceHandler> RaceManager::lastRace;
bool RaceManager::isFirstRace = true;
bool RaceManager::isTutorial = false;
bool RaceManager::midRace = false;
bool RaceManager::IsRaceStarted = false;
bool RaceManager::initialised = false;
int RaceManager::MAX_LAPS = 3;
bool RaceManager::doingRotateExample = false;
bool RaceManager::doingBoostExample = false;
bool RaceManager::doingBoostExample2 = false;
bool RaceManager::doingDriftExample = false;
bool RaceManager::doingDriftExample2 = false;
std::array<int, RaceManager::MAX_COMPETITORS> RaceManager::_position_for_competitor{};

int RaceManager::getPositionForCompetitor(int inCompetitor) {
    const int slot = ((inCompetitor % MAX_COMPETITORS) + MAX_COMPETITORS) % MAX_COMPETITORS;
    return _position_for_competitor[static_cast<size_t>(slot)];
}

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
    MAX_LAPS = 3;
    doingRotateExample = doingBoostExample = doingBoostExample2 = doingDriftExample = doingDriftExample2 = false;
    _position_for_competitor.fill(0);
}
