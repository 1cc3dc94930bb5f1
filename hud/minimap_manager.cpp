#include "hud/minimap_manager.h"

engine::Handle<MinimapManager> MinimapManager::self;
