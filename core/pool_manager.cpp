/*
 * Hands out game objects by resource name, cloning a parked master copy where it can, and takes
 * them back. start() builds the holder and the pools; make() serves from a pool or falls back to
 * inst(), which loads the template. unMake() only queues an object, update() drains the queue, and
 * killGameObject() parks or destroys each entry. A pool is found through the object's name without
 * its suffixes, so an object renamed while in use no longer reaches its pool.
 */
#include "core/pool_manager.h"

#include <algorithm>

#include "core/poolable.h"
#include "engine/core/log.h"
#include "engine/scene/resources.h"

engine::Handle<PoolManager> PoolManager::self;
bool PoolManager::disableMe = false;
// When this is false as start() runs, pooledNames stays empty: make() then loads each request
// through inst(), and killGameObject() destroys what comes back.
bool PoolManager::useCache = true;
// Upper limit for parking returned objects; the master counts towards it.
int PoolManager::poolMax = 1;
std::vector<std::string> PoolManager::pooledNames;
std::vector<std::vector<engine::Handle<engine::GameObject>>> PoolManager::pooledObjects;
engine::Handle<engine::GameObject> PoolManager::poolHolder;
std::vector<engine::Handle<engine::GameObject>> PoolManager::waitingList;

namespace {

// Searches from the beginning after each cut, so a match formed by the joined ends goes too. The
// part must not be empty: find would keep returning 0 and the loop would not end.
void eraseAll(std::string& text, const std::string& part) {
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part)) text.erase(at, part.size());
}

}  // namespace

const std::vector<std::string>& PoolManager::poolNames() {
    static const std::vector<std::string> names = {
        "puff_source",         "puff_source_red",     "package_4_collected", "package_4_new",
        "package_3_collected", "package_3_new",       "package_2_collected", "package_2_new",
        "package_1_collected", "package_1_new",       "package_0_collected", "package_0_new",
        "cone_source",         "mine_source",         "weapon_missile",      "weapon_cannon",
        "weapon_stopsign",     "weapon_oilslick",
    };
    return names;
}

// Gives the key for poolIndex(): "cone_source_POOL(Clone)" becomes "cone_source".
std::string PoolManager::bareName(std::string name) {
    eraseAll(name, "_POOL");
    eraseAll(name, "(Clone)");
    eraseAll(name, "_REPOOL");
    return name;
}

int PoolManager::poolIndex(const std::string& bare) {
    auto it = std::find(pooledNames.begin(), pooledNames.end(), bare);
    return it == pooledNames.end() ? -1 : static_cast<int>(it - pooledNames.begin());
}

void PoolManager::start() {
    self = this;
    if (disableMe) {
        engine::Log::log("Pool Manager is disabled");
        return;
    }
    if (poolHolder) return;  // built once per run

    // Under the pool component's own object, which survives scene loads: the
    // master copies must outlive the city load, or every request after it
    // would fall back to loading its template.
    engine::GameObject* holder = engine::GameObject::create("OUTILS_1POOL_HOLDER", transform());
    holder->transform()->setLocalPosition({0, 0, 0});
    poolHolder = holder;
    if (useCache) {
        // Names and empty pools must both be in place before the loop, because make() uses a
        // name's index in pooledNames to reach into pooledObjects.
        pooledNames = poolNames();
        pooledObjects.assign(pooledNames.size(), {});
    }
    for (const std::string& name : poolNames()) {
        for (int i = 0; i < poolMax; ++i) {
            // On the first round the pool is still empty, so make() loads the template. The object
            // also receives PoolStart before it is switched off below.
            engine::GameObject* made = make(name);
            if (!made) continue;  // a missing resource leaves its pool empty
            const int index = poolIndex(name);
            if (index >= 0) pooledObjects[static_cast<size_t>(index)].push_back(made);
            made->transform()->setParent(holder->transform());
            made->setName(name + "_POOL");
            made->setActive(false);
        }
    }
}

void PoolManager::update() {
    // Take the list first: killGameObject must not see entries queued while it runs.
    auto returned = std::move(waitingList);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    waitingList.clear();
    for (auto& object : returned)
        if (object) killGameObject(object.get());
}

engine::GameObject* PoolManager::make(const std::string& inString) {
    engine::GameObject* result = nullptr;
    const int index = poolIndex(inString);
    if (disableMe) {
        // inst() checks disableMe before it looks at the name, so the caller gets a bare
        // placeholder object and "null" is not looked up.
        result = inst("null");
    } else if (!pooledNames.empty() && index < 0) {
        result = inst(inString);
    } else if (useCache && index >= 0 && !pooledObjects[static_cast<size_t>(index)].empty() &&
               pooledObjects[static_cast<size_t>(index)].front()) {
        auto& pool = pooledObjects[static_cast<size_t>(index)];
        // The front entry is the master and stays in the pool; a spare behind it is handed out
        // first. With a size of 1 the master is cloned instead.
        if (pool.size() > 1) {
            result = pool[1].get();
            pool.erase(pool.begin() + 1);
        } else {
            result = engine::Object::instantiate(pool.front().get());
        }
        if (result) {
            // Back to the bare name, so suffixes do not pile up over repeated returns.
            result->setName(bareName(result->name()));
            result->setActive(true);
            result->transform()->setParent(nullptr);
            // Runs before PoolStart is sent, so a receiver of that message finds the object
            // already reset.
            if (auto* poolable = result->getComponent<Poolable>()) poolable->resetPoolable();
        } else {
            engine::Log::log("handled a null reference due to fast restart");
            result = inst(inString);
        }
    } else {
        result = inst(inString);
    }
    if (result) {
        result->setActive(true);
        result->sendMessage("PoolStart", true, engine::SendMessageOptions::DontRequireReceiver);
    }
    return result;
}

void PoolManager::unMake(engine::GameObject* inObject) {
    engine::Handle<engine::GameObject> handle(inObject);
    // An object returned twice before the next update() is queued once.
    if (std::find(waitingList.begin(), waitingList.end(), handle) == waitingList.end()) waitingList.push_back(handle);
}

engine::GameObject* PoolManager::inst(const std::string& inString) {
    if (disableMe) return engine::GameObject::create("PoolManager is Disabled");
    if (!engine::Resources::hasTemplate(inString)) {
        engine::Log::log("Error spawning " + inString);
        return nullptr;
    }
    return engine::Resources::instantiate(inString);
}

void PoolManager::killGameObject(engine::GameObject* inObj, bool /*childrenOnly*/) {
    if (!inObj) {
        engine::Log::log("PoolManager::KillGameObject - passed a null object");
        return;
    }
    const std::string bare = bareName(inObj->name());
    const int index = poolIndex(bare);
    // Names without a pool end here, as does every name while pooledNames is still empty.
    if (index < 0) {
        engine::Object::destroyImmediate(inObj);
        return;
    }
    auto& pool = pooledObjects[static_cast<size_t>(index)];
    engine::Handle<engine::GameObject> handle(inObj);
    // The object is already parked, perhaps as the master. Without this check a full pool would go
    // on to destroy its own entry below.
    if (std::find(pool.begin(), pool.end(), handle) != pool.end()) return;
    // With poolMax 1 and a master in place, 1 < 1 fails and the returned clone is destroyed. An
    // empty pool takes the object in, and it becomes the master.
    if (static_cast<int>(pool.size()) < poolMax) {
        pool.push_back(handle);
        inObj->setActive(false);
        if (poolHolder) inObj->transform()->setParent(poolHolder->transform());
        inObj->setName(inObj->name() + "_REPOOL");
    } else {
        engine::Object::destroyImmediate(inObj);
    }
}

// Drops the handles without destroying the objects. Clearing poolHolder is what lets the next
// start() build the pools again, since a set holder makes it return early.
void PoolManager::resetStatics() {
    self.reset();
    disableMe = false;
    useCache = true;
    poolMax = 1;
    pooledNames.clear();
    pooledObjects.clear();
    poolHolder.reset();
    waitingList.clear();
}
