#include "world/collecty_coin.h"

#include "engine/core/log.h"
#include "engine/core/preferences.h"

bool CollectyCoin::cacheDirty = false;

int CollectyCoin::getNumCollectedCoins(int inGroup) {
    cacheDirty = false;
    return inGroup >= 0 && inGroup <= 4 ? getHighestNosCache(inGroup) : 0;
}

std::string CollectyCoin::nosCacheKey(int inGroup) {
    switch (inGroup) {
        case 1: case 2: case 3: case 4: case 6: return "highest_nos_cache" + std::to_string(inGroup);
        default: return "highest_nos_cache";
    }
}

void CollectyCoin::setHighestNosCache(int inGroup, int inVal) {
    engine::PlayerPrefs::setInt(nosCacheKey(inGroup), inVal);
    engine::Log::log("SHNC");
    engine::PlayerPrefs::save();
}

int CollectyCoin::getHighestNosCache(int inGroup) { return engine::PlayerPrefs::getInt(nosCacheKey(inGroup), 0); }
