#pragma once
// Named object pools. Each pooled name keeps one inactive master copy under
// the holder; requests clone it, so a hand-out never loads a resource.
// Returns are queued and handled together on the next frame, so an object
// returned this frame stays usable (and is not reused) until then.

#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"

class PoolManager : public engine::ComponentOf<PoolManager> {
public:
    static engine::Handle<PoolManager> self;
    static bool disableMe;
    static bool useCache;
    static int poolMax;
    // Empty until the pools are built; a name's index is its pool's index.
    static std::vector<std::string> pooledNames;
    static std::vector<std::vector<engine::Handle<engine::GameObject>>> pooledObjects;
    static engine::Handle<engine::GameObject> poolHolder;
    static std::vector<engine::Handle<engine::GameObject>> waitingList;

    // The 18 pooled resource names, in pool order.
    static const std::vector<std::string>& poolNames();

    static engine::GameObject* make(const std::string& inString);
    static void unMake(engine::GameObject* inObject);
    static engine::GameObject* inst(const std::string& inString);
    static void killGameObject(engine::GameObject* inObj, bool childrenOnly = false);

    // The name with the pool suffixes ("_POOL", "(Clone)", "_REPOOL") removed.
    static std::string bareName(std::string name);

    void start() override;
    void update() override;

    static void resetStatics();

private:
    static int poolIndex(const std::string& bare);
};
