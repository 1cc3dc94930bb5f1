#include "world/c_object_manager.h"

#include <algorithm>

#include "world/c_object.h"

std::vector<engine::Handle<CObject>> CObjectManager::objects_;
int CObjectManager::carGrid = 0;
int CObjectManager::numActiveGrids = 0;
std::vector<float> CObjectManager::gridTimes;

void CObjectManager::registerObject(CObject* object) {
    engine::Handle<CObject> handle(object);
    if (std::find(objects_.begin(), objects_.end(), handle) == objects_.end()) objects_.push_back(handle);
}

void CObjectManager::unregisterObject(CObject* object) {
    std::erase_if(objects_, [&](const engine::Handle<CObject>& h) { return !h || h.get() == object; });
}

void CObjectManager::RestoreStuff() {
    // A restore may destroy objects (breakable parts), so walk a copy.
    auto objects = objects_;
    for (auto& object : objects)
        if (object) object->RestoreMe();
}

void CObjectManager::ResetTraffic() {}

void CObjectManager::resetStatics() {
    objects_.clear();
    carGrid = 0;
    numActiveGrids = 0;
    gridTimes.clear();
}
