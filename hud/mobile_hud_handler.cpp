#include "hud/mobile_hud_handler.h"

#include "core/frame_ticker.h"
#include "races/race_manager.h"
#include "world/mission_manager.h"

int mobileHUD_handler::refreshCount = 0;
bool mobileHUD_handler::pendingRestore = false;

void mobileHUD_handler::pressRetry() {
    FrameTicker::doPause(false);
    if (MissionManager::currentMission)
        MissionManager::cancelMission();
    else if (RaceManager::currentRace)
        RaceManager::cancelRace(true);
}
