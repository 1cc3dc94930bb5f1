#pragma once
// The game's scenes by name and build index.
//   0 "scene_Main"      the city
//   1 "scene_TheCrazy"  the second level

void registerScenes();
