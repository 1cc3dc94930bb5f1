/*
 * Keeps placed objects in per-cell lists and, once per physics step, works out which cells are
 * near the view and passes that on to their objects. registerObject and moveObject maintain the
 * lists, while runPass ages gridTimes and calls enableGrid for each cell, which hands the ticked
 * list to walkTicked and, on a change, the static list to walkStatic. Filing sets
 * refreshVisibleGrids, which makes a pass treat cells as changed. An object's filedIn_ ties the
 * two halves together: -2 is unfiled, -1 the always-enabled list, and 0 or more a cell.
 */
#include "world/c_object_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/state_manager.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "menus/quib_detect.h"
#include "menus/quib_mission_start.h"
#include "vehicles/cam_effects.h"
#include "world/c_object.h"
#include "world/c_portal.h"
#include "world/c_vehicle.h"
#include "world/grid_culling.h"
#include "world/mission_starter.h"

using engine::Handle;

bool CObjectManager::disableEverything = false;
Handle<CObjectManager> CObjectManager::self;
std::vector<Handle<CObject>> CObjectManager::objects;
std::vector<std::vector<Handle<CObject>>> CObjectManager::gridObjects;
std::vector<std::vector<Handle<CObject>>> CObjectManager::zombieObjects;
int CObjectManager::carGrid = 0;
std::vector<float> CObjectManager::gridTimes;
std::vector<bool> CObjectManager::gridInitialised;
bool CObjectManager::canTick = false;
bool CObjectManager::refreshVisibleGrids = false;
bool CObjectManager::debugEverything = false;
bool CObjectManager::createdGrids = false;
long long CObjectManager::passStep_ = 0;
std::vector<Handle<CObject>> CObjectManager::scratch_;

namespace {

// A handle tests false once its object is gone, so this compacts the list before a walk without
// asking objects to unregister.
void dropDead(std::vector<Handle<CObject>>& list) {
    std::erase_if(list, [](const Handle<CObject>& h) { return !h; });
}

void removeFrom(std::vector<Handle<CObject>>& list, const CObject* object) {
    std::erase_if(list, [object](const Handle<CObject>& h) { return h.get() == object; });
}

}  // namespace

// --- registry ----------------------------------------------------------------------------

bool CObjectManager::validCell(int cell) { return cell >= 0 && cell < GridCulling::size(); }

// Both start and registerObject call this, so objects may register before a manager has started.
// Later calls return early and keep what was filed. The -1 times count as expired, which makes a
// cell's first time in range a change.
void CObjectManager::createGrids() {
    if (createdGrids) return;
    GridCulling::initialise();
    const size_t cells = static_cast<size_t>(GridCulling::size());
    gridObjects.assign(cells, {});
    zombieObjects.assign(cells, {});
    gridTimes.assign(cells, -1.0f);
    gridInitialised.assign(cells, false);
    createdGrids = true;
}

// The cell must already be a valid index, as nothing is checked here. The refresh flag is needed
// because a static object filed into a cell that is already alive would otherwise wait for that
// cell's next change before its showMesh.
void CObjectManager::fileInCell(CObject* object, int cell) {
    auto& lists = object->isZombie ? zombieObjects : gridObjects;
    lists[static_cast<size_t>(cell)].emplace_back(object);
    object->filedIn_ = cell;
    refreshVisibleGrids = true;
}

void CObjectManager::registerObject(CObject* inObject) {
    if (!inObject) return;
    createGrids();
    // Anything but -2 means the object is already in a list; filing it again would leave two
    // entries.
    if (inObject->filedIn_ != -2) {
        engine::Log::log("Duplicate object registration : " + inObject->describe());
        return;
    }
    // These objects get no cell and no bounds. runPass walks only the cell lists, so this list
    // brings them no showMesh or Tick.
    if (inObject->m_alwaysEnabled) {
        objects.emplace_back(inObject);
        inObject->filedIn_ = -1;
        return;
    }
    const engine::Vector3 p = inObject->transform()->position();
    int cell;
    // The position is tested before the lookup, so a NaN or infinite coordinate is never turned
    // into a list index.
    if (!std::isfinite(p.x) || !std::isfinite(p.z)) {
        engine::Log::log("CObjectManager: " + inObject->describe() + " stands at a non-finite position; filed in cell 0");
        cell = 0;
        GridCulling::getGridForPosition(0.0f, 0.0f);
    } else {
        cell = GridCulling::getGridForPosition(p.x, p.z);
    }
    inObject->myGridValue = cell;
    // Only the first registration sets this, with -1 meaning unset, so the starting cell survives
    // later moves.
    if (inObject->originalGridValue == -1) inObject->originalGridValue = cell;
    inObject->lowBoundX = GridCulling::lowBoundX;
    inObject->highBoundX = GridCulling::highBoundX;
    inObject->lowBoundY = GridCulling::lowBoundY;
    inObject->highBoundY = GridCulling::highBoundY;
    fileInCell(inObject, cell);
}

void CObjectManager::moveObject(CObject* inObject, int newGrid) {
    if (!inObject || inObject->destroyed() || inObject->isMarkedForDestroy()) return;
    if (newGrid < -1 || newGrid >= GridCulling::size()) {
        engine::Log::log("CObjectManager: cannot move " + inObject->describe() + " to cell " + std::to_string(newGrid));
        return;
    }
    createGrids();
    if (!inObject->m_alwaysEnabled) {
        // myGridValue is the only clue to which lists hold the object, so without a valid cell
        // there is nothing to take it out of.
        if (!validCell(inObject->myGridValue)) return;
        const size_t cell = static_cast<size_t>(inObject->myGridValue);
        // Both kinds of list are searched, so the entry is found even if isZombie has changed
        // since filing.
        removeFrom(gridObjects[cell], inObject);
        removeFrom(zombieObjects[cell], inObject);
        // Back to unfiled; otherwise registerObject below would refuse a move to -1 as a
        // duplicate.
        if (inObject->filedIn_ >= 0) inObject->filedIn_ = -2;
    }
    if (newGrid == -1) {
        inObject->m_alwaysEnabled = true;
        if (inObject->filedIn_ == -1) return;  // already in the always-enabled list
        registerObject(inObject);
        return;
    }
    // Must match the list the object goes into, because the next move looks for it under this
    // value.
    inObject->myGridValue = newGrid;
    fileInCell(inObject, newGrid);
}

void CObjectManager::ResetTraffic() {
    // The cars are gathered first so that a reset which refiles one cannot disturb the lists being
    // walked. Each handle is tested again before its call, in case an earlier reset destroyed it.
    std::vector<Handle<CObject>> traffic;
    for (const auto& cell : zombieObjects)
        for (const Handle<CObject>& h : cell)
            if (h && dynamic_cast<CVehicle*>(h.get())) traffic.push_back(h);
    for (const Handle<CObject>& h : traffic)
        if (h) h->ResetObject();
}

void CObjectManager::RestoreStuff() {
    // A restore may destroy objects (a breakable part's world object), so
    // each cell is walked from a copy and every entry checked before its call.
    std::vector<Handle<CObject>> cell;
    for (const auto& list : gridObjects) {
        cell = list;
        for (const Handle<CObject>& h : cell)
            if (h) h->RestoreMe();
    }
}

CObject* CObjectManager::findNearestPickup(const engine::GameObject* inSourceObject, float inMinDistance) {
    if (!inSourceObject) return nullptr;
    const engine::Vector3 from = inSourceObject->transform()->position();
    // Distances are compared squared, which saves the roots: a radius of 5 starts at 25, and a
    // pickup 4 m away lowers the limit to 16. A negative radius acts like its positive.
    float best = inMinDistance * inMinDistance;
    CObject* found = nullptr;
    for (const Handle<CObject>& h : objects) {
        CObject* o = h.get();
        if (!o || !o->m_isCollectable || o->_state != CObject::PickupState::state_ready) continue;
        const float d = (o->transform()->position() - from).sqrMagnitude();
        if (d < best) {
            best = d;
            found = o;
        }
    }
    return found;
}

int CObjectManager::numActiveGrids() {
    return static_cast<int>(std::count_if(gridTimes.begin(), gridTimes.end(), [](float t) { return t > 0.0f; }));
}

std::string CObjectManager::getDebugString() {
    std::string text, row;
    for (size_t i = 0; i < gridTimes.size(); ++i) {
        const float t = gridTimes[i];
        row += t > 0.0f ? engine::toString(t).substr(0, 1) : std::string(". ");
        row += ' ';
        // A full row is put in front of the earlier text, so row 0 ends up at the bottom. With 22
        // columns, index 21 would close row 0.
        if ((i + 1) % static_cast<size_t>(GridCulling::xGridSegs) == 0) {
            text = row + "\n" + text;
            row.clear();
        }
    }
    return text;
}

void CObjectManager::Cleanup() {
    auto sweep = [](std::vector<Handle<CObject>>& list) {
        // Walking from the back keeps the remaining indices right after an erase, and the test
        // before the decrement copes with an empty list. The entry leaves the list before its
        // object is destroyed.
        for (size_t i = list.size(); i-- > 0;) {
            CObject* o = list[i].get();
            if (!o || !o->m_mustDestroyOnClear) continue;
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            engine::Object::destroyImmediate(o->gameObject());
        }
    };
    sweep(objects);
    for (auto& list : gridObjects) sweep(list);
    for (auto& list : zombieObjects) sweep(list);
}

// --- the pass ------------------------------------------------------------------------------

bool CObjectManager::inRange(int inGrid, int viewCell, int aheadA, int aheadB) {
    if (inGrid == aheadA || inGrid == aheadB) return true;
    const int segs = GridCulling::xGridSegs;
    // Column and row are compared separately because neighbouring numbers may lie on opposite
    // edges. With 22 columns, cells 21 and 22 are one row but 21 columns apart, so they are not in
    // range of each other.
    return std::abs(inGrid % segs - viewCell % segs) <= 1 && std::abs(inGrid / segs - viewCell / segs) <= 1;
}

void CObjectManager::walkTicked(std::vector<Handle<CObject>>& list, bool inVal, bool doTick, bool gridStateChanged) {
    dropDead(list);
    // scratch_ is shared by both walks, so one walk must finish before another begins; enableGrid
    // runs them in turn.
    scratch_.assign(list.begin(), list.end());
    for (const Handle<CObject>& h : scratch_) {
        CObject* o = h.get();
        // An object whose Tick moves it to a higher-numbered cell is met again later in the same
        // pass. The stamp stops it from being shown and ticked twice in one step.
        if (!o || o->handledStep_ == passStep_) continue;
        o->handledStep_ = passStep_;
        const bool shown = o->showMesh(inVal, false);
        // A refresh also arrives here as a changed state, so hidden objects in out-of-range cells
        // are reset then too, not just when their cell expires. The handle is tested again in case
        // showMesh destroyed the object.
        if (gridStateChanged && !inVal && !shown) {
            if (!h) continue;
            o->ResetObject();
        }
        if (doTick && shown && canTick && h) o->Tick();
    }
}

void CObjectManager::walkStatic(std::vector<Handle<CObject>>& list, bool inVal) {
    dropDead(list);
    scratch_.assign(list.begin(), list.end());
    for (const Handle<CObject>& h : scratch_)
        if (CObject* o = h.get()) o->showMesh(inVal, true);
}

void CObjectManager::enableGrid(int inGrid, bool inVal, bool doTick, bool gridStateChanged) {
    if (inGrid < 0 || inGrid >= static_cast<int>(zombieObjects.size())) {
        engine::Log::log("CObjectManager: no grid cell " + std::to_string(inGrid));
        return;
    }
    const size_t cell = static_cast<size_t>(inGrid);
    // Filing during the walk can grow a cell's own list but not the outer vectors, since
    // createGrids does nothing the second time, so these references stay valid.
    walkTicked(zombieObjects[cell], inVal, doTick, gridStateChanged);
    if (gridStateChanged) walkStatic(gridObjects[cell], inVal);
    gridInitialised[cell] = true;
}

void CObjectManager::runPass() {
    engine::Camera* camera = CamEffects::currentCamera.get();
    CamEffects* effects = CamEffects::self.get();

    // The viewpoint.
    if (CObject::goodToGo() && camera) {
        const engine::Vector3 p = camera->transform()->position();
        CObject::lastPlayerX = p.x;
        CObject::lastPlayerZ = p.z;
        CObject::lastPlayerVec = p;
    } else if (Quib_Detect::isActive && effects) {
        const engine::Vector3 p = effects->transform()->position();
        CObject::lastPlayerX = p.x;
        CObject::lastPlayerZ = p.z;
        CObject::lastPlayerVec = p;
    } else if (!CObject::goodToGo()) {
        CObject::resetZombieList();
    }

    // The tick gate.
    canTick = StateManager::carSelectAvailable() || Quib_Detect::isActive;
    if (MissionStarter::self && Quib_MissionStart::doingIntro) canTick = true;

    // A teleport's arrival holds the car's heading in the steps right after
    // it, wherever the exit stands and whether or not its cell is in range.
    CPortal::stepArrivals();

    // disableEverything stops only the cell walk; the viewpoint, the tick gate and the portal
    // arrivals above still run.
    if (camera && !disableEverything && createdGrids) {
        // Advanced before the walk, so the stamps left by the previous pass no longer match.
        ++passStep_;
        const engine::Vector3 p = camera->transform()->position();
        carGrid = GridCulling::getGridForPosition(effects ? effects->transform()->position() : p);
        const engine::Vector3 ahead = camera->transform()->forward() * 40.0f;
        // With a forward vector of length 1 these points lie 59.2 and 72 units ahead of the
        // camera, beyond the block around carGrid if the cells are small enough. Both may fall in
        // one cell.
        const int aheadA = GridCulling::getGridForPosition(p + ahead * 1.48f);
        const int aheadB = GridCulling::getGridForPosition(p + ahead * 1.8f);
        const float step = engine::Time::fixedDeltaTime();
        const int cells = static_cast<int>(gridTimes.size());
        for (int i = 0; i < cells; ++i) {
            float& keepAlive = gridTimes[static_cast<size_t>(i)];
            bool changed = false;
            bool inVal;
            if (inRange(i, carGrid, aheadA, aheadB)) {
                changed = keepAlive <= 0.0f;
                keepAlive = kKeepAlive;
                inVal = true;
            } else {
                inVal = false;
                // Leaving range stops ticking at once, but static objects hear of it only when the
                // time runs out, about 114 steps later at 0.02 s each. A return before then is no
                // change, so driving along a cell edge does not toggle them. A cell at -1 never
                // counts down.
                if (keepAlive > 0.0f) {
                    keepAlive -= step;
                    if (keepAlive <= 0.0f) {
                        keepAlive = 0.0f;
                        changed = true;
                    }
                }
            }
            // Applied after the range test, so once the flag is cleared an out-of-range cell runs
            // down from 8 s.
            if (debugEverything) {
                keepAlive = kDebugKeepAlive;
                inVal = true;
            }
            enableGrid(i, inVal, inVal, changed || refreshVisibleGrids);
        }
    }
    if (refreshVisibleGrids) engine::Log::log("RVG");
    refreshVisibleGrids = false;
}

void CObjectManager::start() {
    // A manager that starts while the first one lives is a scene fault; one
    // that starts after it died takes over, so the pass never stops.
    if (self && self.get() != this) {
        engine::Log::error("Duplicate CObjectManager instance...");
        return;
    }
    self = this;
    createGrids();
}

void CObjectManager::fixedUpdate() {
    // A second live manager must not run the pass, or the keep-alive times would fall twice as
    // fast.
    if (self.get() != this) {
        if (self) return;
        self = this;
    }
    runPass();
}

void CObjectManager::resetStatics() {
    disableEverything = false;
    self.reset();
    objects.clear();
    gridObjects.clear();
    zombieObjects.clear();
    carGrid = 0;
    gridTimes.clear();
    gridInitialised.clear();
    canTick = false;
    refreshVisibleGrids = false;
    debugEverything = false;
    // With this false, the next createGrids sizes the emptied lists again.
    createdGrids = false;
    passStep_ = 0;
    scratch_.clear();
    CObject::resetStatics();
    GridCulling::resetStatics();
}
