#include "content/src/content.h"

#include "content/src/pools.h"
#include "content/src/scene_main.h"
#include "content/src/scene_the_crazy.h"
#include "content/src/scenes.h"

void registerContent() {
    registerScenes();
    registerSceneMain();
    registerSceneTheCrazy();
    registerPools();
}
