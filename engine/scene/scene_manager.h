#pragma once
// Scenes are built by code: content registers each by name and build index
// with a builder. Loading a scene destroys every object not kept with
// dontDestroyOnLoad, resets timeSinceLevelLoad and runs the builder.
//
// A builder may be split into steps; a synchronous load runs them all at
// once, an asynchronous load runs one per frame (at the end of the frame), so
// its progress is real: progress = steps done / steps, 1 and isDone once the
// last step ran. The old scene is unloaded at the end of the frame after the
// call; the operation completes on a later frame than the call in any case.
//
// A synchronous load called during a frame is carried out at the end of that
// frame (objects keep running the rest of the frame); called outside a frame
// (start-up, tests) it happens at once.

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/async_operation.h"

namespace engine {

class GameObject;
class Object;

struct Scene {
    std::string name;
    int buildIndex = -1;
    bool isLoaded = false;
    bool isValid() const { return buildIndex >= 0; }
};

class SceneManager {
public:
    using BuildStep = std::function<void()>;
    using LoadedCallback = std::function<void(const Scene&)>;

    // A second registration of the same name or index replaces the first (logged).
    static void registerScene(const std::string& name, int buildIndex, BuildStep builder);
    static void registerScene(const std::string& name, int buildIndex, std::vector<BuildStep> steps);
    static bool isRegistered(const std::string& name);
    static int sceneCountInBuildSettings();
    static std::string sceneNameByBuildIndex(int buildIndex);

    // An unknown scene is logged and nothing changes.
    static void loadScene(const std::string& name);
    static void loadScene(int buildIndex);
    // An unknown scene is logged and gives an operation that is already done.
    static AsyncOperation loadSceneAsync(const std::string& name);
    static AsyncOperation loadSceneAsync(int buildIndex);

    static Scene getActiveScene();
    static std::string activeSceneName();
    static int activeSceneBuildIndex();
    static bool isLoading();

    static void dontDestroyOnLoad(Object* object);

    // Called after every load, once the builder has run; returns an id.
    static int addSceneLoadedListener(LoadedCallback callback);
    static void removeSceneLoadedListener(int id);

    // Forgets registrations, listeners and the active scene.
    static void resetStatics();
};

}  // namespace engine
