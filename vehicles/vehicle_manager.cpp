#include "vehicles/vehicle_manager.h"

#include "engine/core/preferences.h"

engine::Handle<VehicleManager> VehicleManager::Instance;

int VehicleManager::PlayerMoney() { return engine::PlayerPrefs::getInt("pMoney", 0); }
