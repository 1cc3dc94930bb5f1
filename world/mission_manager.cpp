#include "world/mission_manager.h"

#include "engine/physics/physics_types.h"
#include "engine/scene/game_object.h"
#include "hud/minimap_manager.h"
#include "world/mission_handler.h"

engine::Handle<MissionHandler> MissionManager::currentMission;
engine::Handle<MissionHandler> MissionManager::lastMission;
std::vector<engine::Handle<MissionHandler>> MissionManager::missions_;

void MissionManager::registerMission(MissionHandler* mission) { missions_.emplace_back(mission); }

void MissionManager::ClearMissions() {
    if (MinimapManager::Instance) MinimapManager::Instance->ClearAllMarkers();
    for (auto it = missions_.rbegin(); it != missions_.rend(); ++it)
        if (*it) engine::Object::destroy((*it)->gameObject());
    missions_.clear();
    currentMission.reset();
}

void MissionManager::cancelMission() {
    if (currentMission) MissionEnded(currentMission.get(), true);
}

void MissionManager::MissionEnded(MissionHandler* mission, bool cancelled) {
    if (currentMission.get() == mission) {
        lastMission = currentMission;
        currentMission.reset();
    }
}

bool MissionManager::notifyHit(Motorcycle_Controller* /*ownController*/, const engine::Collision& inCollision) {
    if (!currentMission) return true;
    return inCollision.gameObject() != nullptr;
}

void MissionManager::MissionStarted(MissionHandler* mission, bool /*isRetry*/) {
    if (!mission) return;
    currentMission = mission;
    lastMission.reset();
}

void MissionManager::resetStatics() {
    currentMission.reset();
    lastMission.reset();
    missions_.clear();
}
