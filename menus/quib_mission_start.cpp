#include "menus/quib_mission_start.h"

#include "engine/core/log.h"
#include "menus/quib_manager.h"
#include "core/state_manager.h"
#include "races/race_manager.h"

bool Quib_MissionStart::doingIntro = false;

void Quib_MissionStart::show() { QuibManager::show("quib_missionstart"); }

void Quib_MissionStart::popUp() {
    QuibMenu::popUp();
    doingIntro = true;
    StateManager::evalIntroOpened();
}

void Quib_MissionStart::didPopDown(bool forced) {
    doingIntro = false;
    QuibMenu::didPopDown(forced);
}
