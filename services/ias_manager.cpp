#include "services/ias_manager.h"

std::vector<IAS_Manager::Refresh> IAS_Manager::refreshes_;

void IAS_Manager::RefreshBanners(int jsonFileId, int wantedSlotInt, bool forceChangeActive, const void*) {
    refreshes_.push_back({jsonFileId, wantedSlotInt, forceChangeActive});
}
