#pragma once
// The city level "scene_TheCrazy" (build index 1): ground, garage, restore
// points, game camera and light; the city's generated geometry is added at
// one marked call point.

void registerSceneTheCrazy();
