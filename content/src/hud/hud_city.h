#pragma once
// The HUD's parts in the city scene: the player's route guidance with its
// line and markers, and the landmarks the map shows. (The minimap's camera
// is part of the city's dressing.)

namespace hud_city {

void placeHudCityParts();

}  // namespace hud_city
