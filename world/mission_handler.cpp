#include "world/mission_handler.h"

#include "world/mission_manager.h"

void MissionHandler::awake() { MissionManager::registerMission(this); }
