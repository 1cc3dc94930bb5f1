#pragma once
// The first scene (build index 0): the managers that survive every scene
// load and the widget root with the panels the core shows.

void registerSceneMain();
