#include "races/race_manager.h"

#include "core/game_manager.h"
#include "core/level_manager.h"
#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "menus/quib_eval.h"
#include "menus/quib_mission_start.h"
#include "races/race_handler.h"
#include "vehicles/motorcycle_controller.h"
#include "world/c_object_manager.h"
#include "world/mission_manager.h"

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
std::array<int, RaceManager::MAX_COMPETITORS> RaceManager::_position_for_competitor = {5, 4, 3, 2, 1, 0};

bool RaceManager::doingTutorialEffect() { return false; }

void RaceManager::startRace(RaceHandler* inRace) {
    if (!inRace) return;
    currentRace = lastRace = inRace;
    MissionManager::lastMission.reset();
    // Traffic back where it began, so none stands on or in front of the grid.
    CObjectManager::ResetTraffic();
    midRace = true;
    if (Motorcycle_Controller* car = Motorcycle_Controller::playerCar()) {
        if (engine::Rigidbody* body = car->getComponent<engine::Rigidbody>()) {
            body->setVelocity({0, 0, 0});
            body->setAngularVelocity({0, 0, 0});
        }
    } else {
        engine::Log::log("RaceManager: Waiting for player car to spawn...");
    }
    inRace->setup(false);
    Quib_MissionStart::show();
    inRace->begin();
    GameManager::setPlayerInGame(true);
    GameManager::setPlayerInGarage(false);
}

void RaceManager::raceEnded(RaceHandler* /*inRace*/, bool /*wasCancelled*/, bool restarting) {
    IsRaceStarted = false;
    midRace = false;
    RaceHandler* race = currentRace.get();
    if (restarting) {
        if (race) race->deSpawn();
    } else {
        Quib_Eval::show();
    }
    currentRace.reset();
    if (restarting && lastRace) startRace(lastRace.get());
}

void RaceManager::cancelRace(bool restart) {
    if (!currentRace) return;
    raceEnded(nullptr, true, restart);
}

void RaceManager::hideOtherTriggers() {
    for (int i = 0; i < LevelManager::numRaces(); ++i)
        if (RaceHandler* track = LevelManager::raceForLevel(i)) track->setTriggers(false, false);
}

int RaceManager::getPositionForCompetitor(int inCompetitor) {
    if (inCompetitor == -1) return 5;
    const int slot = ((inCompetitor % MAX_COMPETITORS) + MAX_COMPETITORS) % MAX_COMPETITORS;
    return _position_for_competitor[static_cast<size_t>(slot)];
}

void RaceManager::clearTutorial() { isFirstRace = true; }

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
    _position_for_competitor = {5, 4, 3, 2, 1, 0};
}
