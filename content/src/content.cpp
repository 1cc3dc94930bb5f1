#include "content/src/content.h"

#include "content/src/scenes.h"

void registerContent() {
    registerScenes();
}
