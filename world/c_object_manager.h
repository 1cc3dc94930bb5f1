#pragma once
// The registry of placed world objects.

#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class CObject;

class CObjectManager : public engine::ComponentOf<CObjectManager> {
public:
    static void registerObject(CObject* object);
    static void unregisterObject(CObject* object);

    // Every registered world object back to its initial state (the garage opens).
    static void RestoreStuff();
    // Every traffic car back to its start pose (a race starts).
    static void ResetTraffic();
    // The nearest pickup a computer-driven racer may reach for within
    // inMinDistance of source; none until pickups are placed.
    static CObject* findNearestPickup(engine::GameObject* /*source*/, float /*inMinDistance*/) { return nullptr; }

    // The grid figures the HUD's debug labels show; empty until the grid is built.
    static int carGrid;
    static int numActiveGrids;
    // One entry per grid cell.
    static std::vector<float> gridTimes;
    static std::string getDebugString() { return ""; }

    static void resetStatics();

private:
    static std::vector<engine::Handle<CObject>> objects_;
};
