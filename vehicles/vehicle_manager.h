#pragma once
// VehicleManager: the scene's vehicle catalogue. It holds the templates the
// player chooses from in the garage (vehicle id = index in availableVehicles,
// stored by id: the list is never reordered), the race opponents, the race
// board and the trail templates. It answers whether a vehicle is unlocked by
// the player's progress and what is still to do, spawns vehicles, and keeps
// the money ("pMoney") and the selected vehicle ("cached_vehicle_id") in the
// preferences store.
//
// An id outside the list (a stored id from another build, a bad request)
// reads as locked with one log line, its texts as "Vehicle identification
// error." and its price as "", and spawning it spawns vehicle 0; the stored
// id itself is left as it is.

#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"

class Motorcycle_Controller;

class VehicleManager : public engine::ComponentOf<VehicleManager> {
public:
    static engine::Handle<VehicleManager> self;
    // The out-of-range warning has been logged.
    static bool queryWarning;

    engine::Handle<engine::GameObject> CarHudPrefab;
    engine::Handle<engine::GameObject> WheelTrailPrefab, BoostTrailPrefab, WindTrailPrefab;
    std::vector<engine::Handle<Motorcycle_Controller>> availableVehicles;
    // Chosen by character number modulo the count.
    std::vector<engine::Handle<Motorcycle_Controller>> opponentVehicles;

    void awake() override { self = this; }

    // --- money ---------------------------------------------------------------------
    static int PlayerMoney();
    // Adds or takes value; no lower bound (callers that take check first), and
    // the sum saturates at the int range instead of wrapping.
    static void ChangePlayerMoney(int value, bool add);

    // --- selection -------------------------------------------------------------------
    static int selectedVehicle();
    static void setSelectedVehicle(int id);

    // --- unlock rules ------------------------------------------------------------------
    static bool isVehicleUnlocked(int inCar);
    // inVal != -1 is compared with the unlock value directly, whatever the kind.
    static bool isVehicleUnlocked(const Motorcycle_Controller* inController, int inVal);
    static std::string vehicleUnlockString(int inCar);
    static std::string vehicleUnlockString(const Motorcycle_Controller* inController);
    // The unlock value, grouped ("N0").
    static std::string vehiclePriceString(int inCar);

    // --- spawning ----------------------------------------------------------------------
    // A live copy of the template, its ObjectHide marker removed; doEnable has
    // no effect (the copy is always active).
    static engine::GameObject* spawnAndEnableCar(const Motorcycle_Controller* inTemplate, bool doEnable);
    static engine::GameObject* spawnAndEnableCar(const engine::GameObject* inTemplate, bool doEnable);
    // Spawns the selected vehicle as the player's, replacing the one there is.
    static engine::GameObject* testSpawn();

    // The template of a catalogue id, or null (logged once) outside the list.
    static const Motorcycle_Controller* vehicleAt(int inCar);

    static void resetStatics();
};
