#pragma once
// Layouts of the settings: the settings menu "quib_settings", the device test
// menu "quib_detect", the gameplay options panel, the testers' debug panel
// and log console, and the buttons that lead to them from the garage, the
// race select and the HUD.

namespace engine {
class GameObject;
}

// The settings menu under the menu manager's object.
engine::GameObject* buildSettingsMenu(engine::GameObject* menus, engine::GameObject* uiRoot);
// The device test menu under the menu manager's object.
engine::GameObject* buildDetectMenu(engine::GameObject* menus, engine::GameObject* uiRoot);
// The gameplay options panel (hidden) under the widget root.
engine::GameObject* buildOptionsPanel(engine::GameObject* uiRoot);
// The log console (an object of its own that survives loads) and the debug
// panel (hidden, under the widget root); returns the panel.
engine::GameObject* buildDebugTools(engine::GameObject* uiRoot);

// The garage screen's title counts the presses that open the debug panel
// (so the debug tools come first).
void hangDebugPresses(engine::GameObject* garageMenu);
// The HUD's "Options" button, which shows and hides the options panel.
void addOptionsToggle(engine::GameObject* hudPanel, engine::GameObject* uiRoot);
// The HUD's "Map" button: the minimap's global action, which also switches
// the minimap to its flat materials.
void addMinimapToggle(engine::GameObject* hudPanel, engine::GameObject* uiRoot);

// The game's names of the engine's quality levels.
void registerQualityLevels();
// When the city has loaded: the presets' material lists get the city's road
// and building materials, and the stored preset is applied.
void wireCityQualityMaterials();
