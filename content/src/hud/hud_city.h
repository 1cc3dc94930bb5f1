#pragma once
// The HUD's parts in the city scene: the minimap's camera, the player's route
// guidance with its line and markers, and the landmarks the map shows.

namespace hud_city {

void placeHudCityParts();

}  // namespace hud_city
