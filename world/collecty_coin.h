#pragma once
// CollectyCoin: a package placed in the city, in one of five colour groups
// (0 plain, 1 blue, 2 red, 3 green, 4 black stars; group 6 stands for the
// missions finished with four stars in the counts). Driving the player's car
// through one collects it for good: the fact is stored under
// "collected_coin_release_" + its name, the group's count goes up, the HUD
// flashes the count and the package's model is swapped for its collected
// one. A zombie-carried package (spawnZombie) has no trigger of its own: its
// zombie (CZombie) hands it over when a car knocks it down.
//
// What is shown for a package is a pooled object under the holder
// "!_NOSParent": "package_<group>_new" (for a carried package that object
// is the zombie) or "package_<group>_collected".
//
// The class-wide counts are the currency of the vehicle unlocks:
//   - getNumCollectedCoins: collected per group, recounted from the scene's
//     packages (and the missions' stars) after cacheDirty is set, otherwise
//     served from the cache; outside a scene with progress the stored
//     "highest_nos_cache" keys answer;
//   - getNumCoins: the totals of the scene, counted once per run from the
//     first scene that has packages; each mission adds 4 to group 0.
// Everything runs on the main thread. Packages are found through a
// class-wide registry of live components, so a count walks the packages
// only, not the scene.
//
// Bad input: a group outside 0..4 counts and shows as group 0 (logged once
// per package); an "unset" or duplicated name is logged at the count; a
// stored count below 0 reads as 0.

#include <array>
#include <string>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"

namespace engine {
class Collider;
class Transform;
}  // namespace engine
class CZombie;

class CollectyCoin : public engine::ComponentOf<CollectyCoin> {
public:
    static constexpr int kGroups = 5;
    // The group that stands for missions with four stars.
    static constexpr int kMissionGroup = 6;
    static constexpr const char* kKeyPrefix = "collected_coin_release_";
    static constexpr const char* kHolderName = "!_NOSParent";

    // --- per package (the scene sets these) ----------------------------------------
    std::string myName = "unset";
    bool alreadyCollected = false;
    // What is shown now: a package model, or the zombie carrying it.
    engine::Handle<engine::GameObject> subObject;
    int myGroup = 0;
    bool spawnZombie = false;
    engine::Handle<CZombie> myZombie;

    // --- class-wide ------------------------------------------------------------------
    static bool checkedAllCoins;
    // Totals per group; group 0 includes 4 per mission.
    static int _numCoinsCache, _numCoinsCache1, _numCoinsCache2, _numCoinsCache3, _numCoinsCache4;
    // Packages per group, missions left out.
    static int _numCoinsONLYCache, _numCoinsONLYCache1, _numCoinsONLYCache2, _numCoinsONLYCache3, _numCoinsONLYCache4;
    static int _numMissionsCache;
    // The collected counts must be counted again (set when the player's
    // vehicle starts, after a collection, at the end of a mission).
    static bool cacheDirty;
    // Collected per group; group 0 includes the stars earned in missions.
    static int cachedVal, cachedVal1, cachedVal2, cachedVal3, cachedVal4;
    static int cachedVal6;  // missions with four stars
    static engine::Handle<engine::Transform> _nosParent;
    static std::array<std::string, kGroups> typeNames;
    static bool updatedNames;

    // --- class-wide operations -------------------------------------------------------------
    static int getNumCollectedCoins(int inGroup);
    static int getNumCoins(int inGroup, bool coinsOnly);
    // The preference a group's count lives under: "highest_nos_cache" for 0
    // and any unknown group, "highest_nos_cache1".."4" and "6".
    static std::string nosCacheKey(int inGroup);
    // Stores the count under the group's key, logs "SHNC" and saves the store.
    static void setHighestNosCache(int inGroup, int inVal);
    // Reloads all six stored counts into the cache and returns the group's.
    static int getHighestNosCache(int inGroup);
    static void addCoin(int inGroup);
    static void dirtyCache() { cacheDirty = true; }
    // Colours the display names of groups 1..4 once.
    static void updateNames();
    // The holder of every package model, made at the origin on first use
    // (and again once the scene it was made in is gone).
    static engine::Transform* nosParent();
    static int numCompleteMissions() { return getNumCollectedCoins(kMissionGroup); }
    static int numMissions() { return getNumCoins(kMissionGroup, false); }

    // --- per package operations -------------------------------------------------------------------
    // The group counted and shown: myGroup, or 0 when it is outside 0..4.
    int group();
    std::string storeKey() const { return kKeyPrefix + myName; }
    // (Re)builds what is shown for the package from its stored state.
    void despawnRespawn();
    // A collider entered the trigger or hit the carrying zombie hard. Only
    // the player's own vehicle collects.
    void collect(engine::Collider* c);

    void awake() override;
    void start() override;
    // Only a vehicle's body box collects through the trigger: a car's other
    // colliders (bumpers, doors) would collect and flash again in the same step.
    void onTriggerEnter(engine::Collider* other) override;

    static void resetStatics();

private:
    static int& totalOf(int group, bool coinsOnly);
    static int& collectedOf(int group);
    static std::vector<CollectyCoin*> livePackages();
    static void countTotals();
    // The scene the last "no package" error was reported for.
    static int reportedNoPackages_;
    static int sceneLoads_;
    static int sceneListener_;

    engine::Vector3 modelPosition() const;
    bool reportedGroup_ = false;
    bool reportedNoZombie_ = false;
};
