#pragma once
// The packages of the city. Until they are placed, every group reads as the
// count held here (none collected).

#include <array>
#include <cstddef>

class CollectyCoin {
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

    static void resetStatics() {
        cacheDirty = false;
        collectedCounts = {};
    }
};
