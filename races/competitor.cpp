#include "races/competitor.h"

#include "races/race_handler.h"
#include "races/race_manager.h"

bool Competitor::doShowMarkers() const {
    RaceHandler* race = RaceManager::lastRace.get();
    if (!race || race->myState != RaceHandler::RaceState::PLAYING) return false;
    return !doingTimeeffects() && !doingCinematic();
}
