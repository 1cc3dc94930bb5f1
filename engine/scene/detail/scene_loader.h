#pragma once
// Internal: the end-of-frame work of pending scene loads (scene_manager.cpp).

namespace engine::detail {
void runSceneLoads();
}
