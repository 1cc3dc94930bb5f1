#pragma once
// Packages and their collection groups (0 plain, 1 blue, 2 red, 3 green,
// 4 black stars). Until packages are placed, a group's collected count is
// the stored per-group count that the debug tools set.

#include <string>

#include "engine/scene/component.h"

class CollectyCoin : public engine::ComponentOf<CollectyCoin> {
public:
    // Set when the player's vehicle starts, so the next count is taken afresh.
    static bool cacheDirty;

    // Packages of the group collected; read by the vehicle unlocks.
    static int getNumCollectedCoins(int inGroup);

    // The preference a group's count lives under.
    static std::string nosCacheKey(int inGroup);
    // Stores a collected count for the group and saves the store.
    static void setHighestNosCache(int inGroup, int inVal);
    static int getHighestNosCache(int inGroup);

    static void resetStatics() { cacheDirty = false; }
};
