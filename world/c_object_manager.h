#pragma once
// CObjectManager: the registry of placed world objects and the grid pass
// that brings them alive around the camera. One manager component stands in
// the city scene; all of its state is class-wide and lives for the run (the
// lists keep destroyed entries of an unloaded scene until a walk meets them).
//
// Once per physics step (fixedUpdate of `self` only) the pass takes the
// current camera as the viewpoint, marks the 3 x 3 cells around it and two
// look-ahead cells along its view as in range, and for every cell:
//   - ticked objects: showMesh every step, Tick while shown, in range and
//     ticking is allowed, ResetObject when the cell expires while hidden;
//   - static objects: showMesh only when the cell changes state (comes into
//     range, or expires 2.28 s after it left), or after a registration.
// Cost: 484 cells a step, one showMesh per ticked object, static objects
// only on a change; no allocation once the lists have grown.

#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"

class CObject;

class CObjectManager : public engine::ComponentOf<CObjectManager> {
public:
    // Seconds a cell stays alive after it leaves range.
    static constexpr float kKeepAlive = 2.28f;
    // The keep-alive of every cell while debugEverything is set.
    static constexpr float kDebugKeepAlive = 8.0f;

    static bool disableEverything;
    static engine::Handle<CObjectManager> self;
    // Always-enabled objects.
    static std::vector<engine::Handle<CObject>> objects;
    // Per cell: static kinds, and ticked kinds.
    static std::vector<std::vector<engine::Handle<CObject>>> gridObjects;
    static std::vector<std::vector<engine::Handle<CObject>>> zombieObjects;
    // The viewpoint's cell in the last step (the HUD's debug bar).
    static int carGrid;
    // Per cell: -1 never in range, above 0 alive, 0 expired.
    static std::vector<float> gridTimes;
    static std::vector<bool> gridInitialised;
    static bool canTick;
    static bool refreshVisibleGrids;
    static bool debugEverything;
    static bool createdGrids;

    // --- registry ------------------------------------------------------------------------
    // Files an object under its cell (or the always-enabled list). A second
    // registration of the same object logs "Duplicate object registration : "
    // and files nothing.
    static void registerObject(CObject* inObject);
    // To another cell, or to the always-enabled list for -1.
    static void moveObject(CObject* inObject, int newGrid);
    static void createGrids();

    // --- callers elsewhere ---------------------------------------------------------------------
    // Every traffic car of the ticked lists back to its start pose (a race starts).
    static void ResetTraffic();
    // RestoreMe on every static object, cells in index order (the garage opens):
    // knocked-over fences and trees stand up again.
    static void RestoreStuff();
    // The nearest ready collectable of the always-enabled list strictly within
    // inMinDistance of the source (3D); a tie keeps the earlier one.
    static CObject* findNearestPickup(const engine::GameObject* inSourceObject, float inMinDistance);
    static int numActiveGrids();
    // A text map of the keep-alive times, last row first.
    static std::string getDebugString();
    static void doRefresh() { refreshVisibleGrids = true; }
    // Removes and destroys every object marked m_mustDestroyOnClear.
    static void Cleanup();

    // --- the pass ----------------------------------------------------------------------------------
    // Whether cell inGrid counts as in range of the viewpoint cell and the two
    // look-ahead cells: its column and its row both within 1 of the
    // viewpoint's, or one of the look-ahead cells.
    static bool inRange(int inGrid, int viewCell, int aheadA, int aheadB);
    static void enableGrid(int inGrid, bool inVal, bool doTick, bool gridStateChanged);
    // One whole pass (viewpoint, tick gate, cells); what fixedUpdate runs.
    static void runPass();

    void start() override;
    void fixedUpdate() override;

    static void resetStatics();

private:
    static void walkTicked(std::vector<engine::Handle<CObject>>& list, bool inVal, bool doTick, bool gridStateChanged);
    static void walkStatic(std::vector<engine::Handle<CObject>>& list, bool inVal);
    static bool validCell(int cell);
    static void fileInCell(CObject* object, int cell);

    // Counts the passes, so each object is handled at most once in one.
    static long long passStep_;
    // The list being walked, copied: a tick that moves, spawns or destroys
    // objects changes the cell's own list under the walk.
    static std::vector<engine::Handle<CObject>> scratch_;
};
