#include "world/collecty_coin.h"

bool CollectyCoin::cacheDirty = false;
std::array<int, CollectyCoin::kGroups> CollectyCoin::collectedCounts{};
