#include "vehicles/health_system.h"

#include "core/frame_ticker.h"
#include "engine/core/preferences.h"

engine::Handle<HealthSystem> HealthSystem::Instance;
int HealthSystem::closeCount = 0;

int HealthSystem::PlayerHealth() { return engine::PlayerPrefs::getInt("pHealth", 10); }

void HealthSystem::GetRewardLive() {
    engine::PlayerPrefs::setInt("pHealth", PlayerHealth() + kRewardLives);
    if (FrameTicker::endLivesScreen) FrameTicker::doEndLive(false);
}

void HealthSystem::CloseRepairScreen() {
    ++closeCount;
    if (FrameTicker::endLivesScreen) FrameTicker::doEndLive(false);
}
