#include "services/ad_handler.h"

#include "vehicles/health_system.h"
#include "vehicles/vehicle_manager.h"

void AdHandler::OnClickReward(engine::GameObject* button) {
    if (!button) return;
    if (button->name() == "Ad_FreeLife_btn") {
        if (HealthSystem* lives = HealthSystem::Instance.get()) lives->GetRewardLive();
    } else if (button->name() == "Ad_FreeCash_btn") {
        VehicleManager::ChangePlayerMoney(1000, true);
    }
}
