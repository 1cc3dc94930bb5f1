#pragma once
// The menu manager and the framework's own menus ("quib_loading",
// "quib_messagebox"), placed under the widget root of scene_Main. The scene
// builder calls buildMenus once, before the game manager starts (its start
// shows the loading menu).

namespace engine {
class GameObject;
}

// Returns the manager's object: the other screens' menus are added as its
// direct children (the manager lists them when it starts; call
// QuibManager::collectChildMenus after adding one later).
engine::GameObject* buildMenus(engine::GameObject* uiRoot);

// The two layouts, each a menu object under `manager` (exposed for tests).
engine::GameObject* buildLoadingMenu(engine::GameObject* manager, engine::GameObject* uiRoot);
engine::GameObject* buildMessageBox(engine::GameObject* manager, engine::GameObject* uiRoot);
