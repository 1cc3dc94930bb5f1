/*
 * Keeps the table of registered scenes and carries out loads, all through one shared SceneState. A
 * load looks up its definition, then unloads the old scene, runs the build steps and ends in
 * finishLoad, which tells the listeners. A synchronous load requested during a frame is parked in
 * pendingSync and an asynchronous one in async; runSceneLoads picks up both. There is one slot of
 * each kind, and a newer load of a registered scene displaces what is waiting.
 */
#include "engine/scene/scene_manager.h"

#include <map>

#include "engine/core/log.h"
#include "engine/scene/detail/scene_loader.h"
#include "engine/scene/detail/scene_registry.h"
#include "engine/scene/detail/time_state.h"
#include "engine/scene/engine_system.h"
#include "engine/scene/frame_loop.h"

namespace engine {

namespace {

struct SceneDef {
    std::string name;
    int buildIndex = -1;
    std::vector<SceneManager::BuildStep> steps;
};

// Holds its own copy of the definition, so registering the scene again midway does not change a
// load that has begun.
struct AsyncLoad {
    SceneDef def;
    AsyncOperation op;
    size_t nextStep = 0;
    bool unloaded = false;
};

// pendingSync and async mean something only while their has-flag is set; clearing the flag leaves
// the old contents behind.
struct SceneState {
    std::map<std::string, SceneDef> scenes;
    Scene active;
    bool hasPendingSync = false;
    SceneDef pendingSync;
    bool hasAsync = false;
    AsyncLoad async;
    std::vector<std::pair<int, SceneManager::LoadedCallback>> listeners;
    int nextListenerId = 0;
};

SceneState& st() {
    static SceneState s;
    return s;
}

// The pointer goes stale once the scene is registered again or the statics are reset, so the load
// paths copy the definition before running builders.
const SceneDef* findByName(const std::string& name) {
    auto it = st().scenes.find(name);
    return it == st().scenes.end() ? nullptr : &it->second;
}

const SceneDef* findByIndex(int index) {
    for (auto& [name, def] : st().scenes)
        if (def.buildIndex == index) return &def;
    return nullptr;
}

// Systems are told first, while the old objects still exist. The active scene then takes the new
// name with isLoaded false, which is what the build steps see.
void unloadCurrent(const SceneDef& next) {
    Engine::forEachSystem([](EngineSystem& s) { s.sceneUnloading(); });
    SceneRegistry::destroyUnkept();
    st().active = Scene{next.name, next.buildIndex, false};
}

void finishLoad() {
    auto& ts = detail::timeState();
    ts.levelLoadTime = ts.gameTime();
    st().active.isLoaded = true;
    // A snapshot, so that every listener is told of the same scene even if an earlier one starts
    // another load.
    Scene loaded = st().active;
    auto listeners = st().listeners;  // a listener may add or remove listeners
    for (auto& [id, cb] : listeners) cb(loaded);
}

// Completes the abandoned operation so that a routine waiting on it is not held forever. A
// completed operation therefore does not prove that its scene was built.
void cancelAsync() {
    if (!st().hasAsync) return;
    st().hasAsync = false;
    Log::warning("Scene load of \"" + st().async.def.name + "\" superseded by another load");
    st().async.op.complete();
}

void loadNow(const SceneDef& def) {
    SceneDef copy = def;  // a builder may register scenes
    unloadCurrent(copy);
    // Calling an empty std::function throws, so empty steps are skipped.
    for (auto& step : copy.steps)
        if (step) step();
    finishLoad();
}

void loadSync(const SceneDef* def, const std::string& what) {
    if (!def) {
        Log::error("Scene " + what + " is not registered");
        return;
    }
    cancelAsync();
    // Mid-frame, only the request is stored, and a later one overwrites it: loading A and then B
    // in one frame builds only B. In the end-of-frame phase the load runs at once.
    if (Engine::inFrame() && Engine::phase() != FramePhase::EndOfFrame) {
        st().hasPendingSync = true;
        st().pendingSync = *def;
        return;
    }
    st().hasPendingSync = false;
    loadNow(*def);
}

AsyncOperation loadAsync(const SceneDef* def, const std::string& what) {
    if (!def) {
        Log::error("Scene " + what + " is not registered");
        return AsyncOperation();
    }
    cancelAsync();
    st().hasPendingSync = false;
    st().hasAsync = true;
    st().async = AsyncLoad{*def, AsyncOperation::create(), 0, false};
    return st().async.op;
}

}  // namespace

void SceneManager::registerScene(const std::string& name, int buildIndex, BuildStep builder) {
    std::vector<BuildStep> steps;
    steps.push_back(std::move(builder));
    registerScene(name, buildIndex, std::move(steps));
}

void SceneManager::registerScene(const std::string& name, int buildIndex, std::vector<BuildStep> steps) {
    auto& scenes = st().scenes;
    // Name and index can clash with two different scenes: with A at 0 and B at 1, registering A at
    // 1 removes both.
    for (auto it = scenes.begin(); it != scenes.end();) {
        if (it->first == name || it->second.buildIndex == buildIndex) {
            Log::warning("Scene \"" + it->first + "\" registration replaced by \"" + name + "\"");
            it = scenes.erase(it);
        } else {
            ++it;
        }
    }
    if (steps.empty()) steps.push_back([] {});
    scenes[name] = SceneDef{name, buildIndex, std::move(steps)};
}

bool SceneManager::isRegistered(const std::string& name) { return findByName(name) != nullptr; }

int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(st().scenes.size()); }

std::string SceneManager::sceneNameByBuildIndex(int buildIndex) {
    const SceneDef* d = findByIndex(buildIndex);
    return d ? d->name : std::string();
}

void SceneManager::loadScene(const std::string& name) { loadSync(findByName(name), "\"" + name + "\""); }

void SceneManager::loadScene(int buildIndex) { loadSync(findByIndex(buildIndex), "index " + std::to_string(buildIndex)); }

AsyncOperation SceneManager::loadSceneAsync(const std::string& name) {
    return loadAsync(findByName(name), "\"" + name + "\"");
}

AsyncOperation SceneManager::loadSceneAsync(int buildIndex) {
    return loadAsync(findByIndex(buildIndex), "index " + std::to_string(buildIndex));
}

Scene SceneManager::getActiveScene() { return st().active; }
std::string SceneManager::activeSceneName() { return st().active.name; }
int SceneManager::activeSceneBuildIndex() { return st().active.buildIndex; }
bool SceneManager::isLoading() { return st().hasAsync || st().hasPendingSync; }

void SceneManager::dontDestroyOnLoad(Object* object) {
    GameObject* go = dynamic_cast<GameObject*>(object);
    if (!go)
        if (auto* c = dynamic_cast<Component*>(object)) go = c->gameObject();
    if (!go) return;
    // The root is kept, not the object itself, so marking a child preserves its whole tree.
    GameObject* root = go->transform()->root()->gameObject();
    SceneRegistry::keep(root);
}

int SceneManager::addSceneLoadedListener(LoadedCallback callback) {
    int id = ++st().nextListenerId;
    st().listeners.emplace_back(id, std::move(callback));
    return id;
}

void SceneManager::removeSceneLoadedListener(int id) {
    std::erase_if(st().listeners, [id](const auto& p) { return p.first == id; });
}

void SceneManager::resetStatics() { st() = SceneState{}; }

void detail::runSceneLoads() {
    auto& s = st();
    if (s.hasPendingSync) {
        // Cleared before loading, so that a request made by a builder or listener is not wiped
        // afterwards.
        s.hasPendingSync = false;
        SceneDef def = std::move(s.pendingSync);
        loadNow(def);
    }
    if (!s.hasAsync) return;
    AsyncLoad& a = s.async;
    if (!a.unloaded) {
        // The frame of the call: the old scene goes; progress stays 0.
        a.unloaded = true;
        SceneDef def = a.def;
        unloadCurrent(def);
        return;
    }
    AsyncOperation op = a.op;
    size_t total = a.def.steps.size();
    if (a.nextStep < total) {
        // Copied out because the step may start another load, which overwrites s.async and would
        // destroy the function while it runs.
        auto step = a.def.steps[a.nextStep++];
        if (step) step();
    }
    // A synchronous load clears hasAsync, while a new asynchronous one leaves it set but brings a
    // different operation, hence both tests.
    if (!s.hasAsync || !(s.async.op == op)) return;  // the step started another load
    if (s.async.nextStep >= total) {
        // Cleared before the listeners run, so one of them can start a new load. With four steps,
        // progress reads 0.25, 0.5 and 0.75 before this branch completes the operation.
        s.hasAsync = false;
        finishLoad();
        op.complete();
    } else {
        op.setProgress(static_cast<float>(s.async.nextStep) / static_cast<float>(total));
    }
}

}  // namespace engine
