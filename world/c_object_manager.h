#pragma once
// The registry of placed world objects.

#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class CObject;

class CObjectManager : public engine::ComponentOf<CObjectManager> {
public:
    // Every ticked object shown and ticking, whatever the camera sees (the
    // traffic benchmark, debugging).
    static bool debugEverything;

    static void registerObject(CObject* object);
    static void unregisterObject(CObject* object);
    // To another cell.
    static void moveObject(CObject* inObject, int newGrid);

    // Every registered world object back to its initial state (the garage opens).
    static void RestoreStuff();
    // Every traffic car back to its start pose (a race starts).
    static void ResetTraffic();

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
