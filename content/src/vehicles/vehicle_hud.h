#pragma once
// The vehicles' parts of the widget tree: on the HUD the lives label with
// HealthSystem and the desktop driving keys, and the end-of-lives screen
// (Repair, Watch advert, Exit).

namespace engine {
class GameObject;
}
class Rooter;

namespace vehicle_hud {

// On the HUD panel; the end-of-lives screen under the widget root, recorded
// in the root's healthScreen.
void buildHudParts(engine::GameObject* root, engine::GameObject* hud, Rooter& rooter);

}  // namespace vehicle_hud
