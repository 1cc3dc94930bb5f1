#include "hud/minimap_manager.h"

engine::Handle<MinimapManager> MinimapManager::self;

int MinimapManager::markerCount() const {
    size_t n = 0;
    for (const auto& list : markers_) n += list.size();
    return static_cast<int>(n);
}

void MinimapManager::ClearAllMarkers() {
    for (auto& list : markers_) list.clear();
}

int MinimapManager::CreateMarker(MarkerType type, engine::Vector3 location) {
    auto& list = markers_[static_cast<size_t>(type)];
    MarkerData data;
    data.location = location;
    list.push_back(data);
    return static_cast<int>(list.size()) - 1;
}

bool MinimapManager::MarkerIsValid(int inType, int inId) const {
    return inType >= 0 && inType < kMarkerTypes && inId >= 0 &&
           inId < static_cast<int>(markers_[static_cast<size_t>(inType)].size());
}
