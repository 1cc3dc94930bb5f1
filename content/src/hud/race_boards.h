#pragma once
// Race-only things on the vehicles: the board that floats behind a racer
// with its race position (the catalogue's CarHudPrefab), and the arrows over
// team vehicles.

namespace engine {
class GameObject;
}
class Motorcycle_Controller;

namespace race_boards {

// The board template: six position meshes (1 to 6), the position display,
// and the speed and boost meters the board keeps off.
engine::GameObject* buildCarHudBoard();

// A team arrow and an other-team arrow over the roof (metres above the
// ground), both off; the vehicle switches the right one on.
void addTeamArrows(engine::GameObject* vehicle, Motorcycle_Controller* mc, float roof);

}  // namespace race_boards
