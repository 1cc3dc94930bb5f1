#include "content/src/scenes.h"

#include "engine/scene/scene_manager.h"

void registerScenes() {
    // The city is filled in as its areas are built; until then it is empty.
    engine::SceneManager::registerScene("scene_Main", 0, [] {});
    engine::SceneManager::registerScene("scene_TheCrazy", 1, [] {});
}
