#pragma once
// Packages and their collection groups. Until packages are built this holds
// only the stored per-group counts that the debug tools set.

#include <string>

#include "engine/scene/component.h"

class CollectyCoin : public engine::ComponentOf<CollectyCoin> {
public:
    // The preference a group's count lives under.
    static std::string nosCacheKey(int inGroup);
    // Stores a collected count for the group and saves the store.
    static void setHighestNosCache(int inGroup, int inVal);
    static int getHighestNosCache(int inGroup);
};
