#pragma once
// The layouts of the front-end screens, each a menu object under the menu
// manager's object: the garage "quib_purchase", the race select
// "quib_select", the race intro "quib_missionstart" and the result screen
// "quib_eval". buildMenus builds them; tests build one alone.

#include <vector>

#include "engine/render/texture.h"

namespace engine {
class GameObject;
}

// All four, and the "menus" atlas they draw from.
void buildFrontEndScreens(engine::GameObject* menus, engine::GameObject* uiRoot);

engine::GameObject* buildGarageScreen(engine::GameObject* menus, engine::GameObject* uiRoot);
engine::GameObject* buildSelectScreen(engine::GameObject* menus, engine::GameObject* uiRoot);
engine::GameObject* buildIntroScreen(engine::GameObject* menus, engine::GameObject* uiRoot);
engine::GameObject* buildResultScreen(engine::GameObject* menus, engine::GameObject* uiRoot);

// The garage's names of the catalogue's vehicles, by vehicle id.
const std::vector<const char*>& garageVehicleNames();
