#include "world/mission_handler.h"

#include "engine/scene/time.h"
#include "world/mission_manager.h"

void MissionHandler::awake() { MissionManager::registerMission(this); }

void MissionHandler::refreshStart() { startTime = engine::Time::time(); }
