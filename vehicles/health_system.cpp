#include "vehicles/health_system.h"

#include "core/frame_ticker.h"

engine::Handle<HealthSystem> HealthSystem::Instance;
int HealthSystem::closeCount = 0;

void HealthSystem::CloseRepairScreen() {
    ++closeCount;
    if (FrameTicker::endLivesScreen) FrameTicker::doEndLive(false);
}
