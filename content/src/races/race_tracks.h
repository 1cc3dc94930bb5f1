#pragma once
// The city's sixteen race tracks (race numbers 0-15, one per select button),
// each a loop of waypoints round city blocks with its start grid, preview
// point, prize and bonus rule. A build step of "scene_TheCrazy", after the
// city's streets.

void placeRaceTracks();
