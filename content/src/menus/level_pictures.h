#pragma once
// The race select's level pictures: each race's waypoint loop drawn over the
// city's street grid, with its start marked. A build step of
// "scene_TheCrazy" after the tracks: it hands the pictures to the select
// screen's grid builder (and to its template button, level 0).

#include "engine/render/texture.h"

class RaceHandler;

// The picture of one track (a plain grid without one).
engine::Texture2DPtr levelPicture(const RaceHandler* race);
void placeLevelPictures();
