#pragma once
// What the race screens need until their own layouts are built: the
// garage's way to the races, the race select's grid, race and tutorial
// panels, and the result screen's placing and buttons.

namespace engine {
class GameObject;
}

namespace race_screens {

// `menus` holds the screens by name ("quib_purchase", "quib_select", "quib_eval").
void build(engine::GameObject* root, engine::GameObject* menus);

}  // namespace race_screens
