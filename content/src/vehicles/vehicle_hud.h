#pragma once
// The vehicles' parts of the widget tree: on the HUD the lives label with
// HealthSystem and the desktop driving keys; the end-of-lives screen (Repair,
// Watch advert, Exit); and, until the level select is built, the garage
// placeholder's "Drive" button into free play.

namespace engine {
class GameObject;
}
class Rooter;

namespace vehicle_hud {

// On the HUD panel; the end-of-lives screen under the widget root, recorded
// in the root's healthScreen.
void buildHudParts(engine::GameObject* root, engine::GameObject* hud, Rooter& rooter);
// On the garage placeholder menu.
void buildGarageDrive(engine::GameObject* root, engine::GameObject* garage);

}  // namespace vehicle_hud
