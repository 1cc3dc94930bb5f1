#pragma once
// Packages and their collection groups. Until packages are placed this holds
// the stored per-group counts that the debug tools set, and every group reads
// as the count held here (none collected).

#include <array>
#include <cstddef>
#include <string>

#include "engine/scene/component.h"

class CollectyCoin : public engine::ComponentOf<CollectyCoin> {
public:
    // Groups: 0 plain, 1 blue, 2 red, 3 green, 4 black stars.
    static constexpr int kGroups = 5;
    // Set when the player's vehicle starts, so the next count is taken afresh.
    static bool cacheDirty;
    static std::array<int, kGroups> collectedCounts;

    static int getNumCollectedCoins(int inGroup) {
        cacheDirty = false;
        return inGroup >= 0 && inGroup < kGroups ? collectedCounts[static_cast<size_t>(inGroup)] : 0;
    }

    // The preference a group's count lives under.
    static std::string nosCacheKey(int inGroup);
    // Stores a collected count for the group and saves the store.
    static void setHighestNosCache(int inGroup, int inVal);
    static int getHighestNosCache(int inGroup);

    static void resetStatics() {
        cacheDirty = false;
        collectedCounts = {};
    }
};
