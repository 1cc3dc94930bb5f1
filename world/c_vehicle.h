#pragma once
// CVehicle: the traffic-car kind of world object. The traffic spawner sets
// the body variant and whether the car stands parked, then enables it; the
// car's driver (AIHandler) does the driving, this decides when the car exists
// at all and at what detail.
//
// A car is shown only in a cell the grid has in range, within 120 m of the
// grid viewpoint and in front of the camera, and never pops up close by: a
// hidden car appears only between 50 and 120 m away, at low detail, and turns
// to high detail within 50 m. A hidden car is deactivated with all its
// scripts. When its cell expires while it is hidden, and for every car when a
// race starts (CObjectManager::ResetTraffic), it goes back to its placed pose
// and its driver recovers. Distances are on the ground plane, squared.
//
// The body mesh is chosen once at start from hiSharedMeshes /
// loSharedMeshes (entry i of one matches entry i of the other): a random one
// that is never the last (the last is kept for spawn points that force it),
// or forceMeshID. A forced index outside the lists, empty lists or lists of
// unequal length are logged; the draw stays within the lists and a filter
// whose entry is missing keeps its mesh.

#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"
#include "engine/scene/mesh.h"
#include "world/c_object.h"

namespace engine {
class MeshCollider;
class MeshFilter;
class NavMeshAgent;
}  // namespace engine

class AIHandler;
class CarScaler;
class Motorcycle_Controller;
class VehicleController;

class CVehicle : public engine::ComponentOf<CVehicle, CObject> {
public:
    // --- scene data, in declaration order ------------------------------------------------
    // A chase-mission bike: always shown in a cell in range, always at high detail.
    bool isChaseBike = false;
    bool parked = false;
    std::vector<engine::Handle<engine::Component>> allQualityScripts;
    std::vector<engine::Handle<engine::Component>> lowQualityScripts;
    std::vector<engine::Handle<engine::Component>> highQualityScripts;
    std::vector<engine::Handle<engine::GameObject>> lowQualityObjects;
    std::vector<engine::Handle<engine::GameObject>> highQualityObjects;
    std::vector<engine::Handle<engine::MeshFilter>> hiMeshFilters, loMeshFilters;
    std::vector<engine::MeshPtr> hiSharedMeshes, loSharedMeshes;
    engine::Handle<engine::MeshCollider> meshCollider;
    // --- found at start ---------------------------------------------------------------------
    engine::Handle<engine::NavMeshAgent> navAgent;
    engine::Handle<AIHandler> myHandler;
    engine::Handle<CarScaler> myScaler;
    int meshID = 0;
    engine::Handle<VehicleController> myCC;
    engine::Handle<Motorcycle_Controller> myController;
    // -1 draws a body at random; the spawner sets it before the start step.
    int forceMeshID = -1;
    // --- state ---------------------------------------------------------------------------------
    bool subStateVisible = false;       // high detail wanted
    bool lastStubStateVisible = false;  // the detail applied at the last tick
    bool gotState = false, returnVal = false;
    float thresh_far = 14400.0f;  // m2: 120 m
    float thresh_mid = 2500.0f;   // m2: 50 m
    float thresh_close = 100.0f;  // m2: 10 m
    bool beenOnRoad = false;
    bool doHandleStateChange = false;
    bool updateFromSwitch = false;

    // --- world-object operations ----------------------------------------------------------
    void start() override;
    bool secondaryCheck() override;
    void stateChanged(bool currVal) override;
    void Tick() override;
    void ResetObject() override;
    void PositionChanged() override;
    bool tickedKind() const override { return true; }

    // Follows the car's position into the right grid cell.
    void checkGrid();
    // The body mesh choice of the start step.
    void chooseMesh();
    // Into (-180, 180]; non-finite gives 0.
    static float fixAngle(float inAngle);

private:
    bool answer(bool shown);
    // The checks before answering "shown": upright, and the road rule.
    bool showChecked(bool shownNow);
    void applyDetail();
};
