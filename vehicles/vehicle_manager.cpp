#include "vehicles/vehicle_manager.h"

#include "core/rooter.h"
#include "engine/core/preferences.h"

engine::Handle<VehicleManager> VehicleManager::Instance;

int VehicleManager::PlayerMoney() { return engine::PlayerPrefs::getInt("pMoney", 0); }

void VehicleManager::ChangePlayerMoney(int value, bool add) {
    engine::PlayerPrefs::setInt("pMoney", PlayerMoney() + (add ? value : -value));
    if (Rooter::Instance) Rooter::Instance->UpdateMoneyLabels();
}
