#include "hud/mobile_hud_handler.h"

#include "core/frame_ticker.h"
#include "races/race_manager.h"
#include "world/mission_manager.h"

int mobileHUD_handler::refreshCount = 0;
bool mobileHUD_handler::pendingRestore = false;
engine::Handle<engine::GameObject> mobileHUD_handler::retryButton;

void mobileHUD_handler::refresh() {
    ++refreshCount;
    if (engine::GameObject* retry = retryButton.get()) {
        const bool wanted = RaceManager::currentRace || MissionManager::currentMission;
        if (retry->activeSelf() != wanted) retry->setActive(wanted);
    }
}

void mobileHUD_handler::pressRetry() {
    FrameTicker::doPause(false);
    if (MissionManager::currentMission)
        MissionManager::cancelMission();
    else if (RaceManager::currentRace)
        RaceManager::cancelRace(true);
}
