#pragma once
// The in-game HUD template ("MobileHUD_Panel", the root's MobileHUD_Prefab):
// flash lines, race labels, boost gauge, speed dial and boost button, the
// minimap with its icons, zoom buttons and hit area, the touch and tilt
// driving buttons (registered with the root as its touch and tilt control
// objects), the top bar (pause, return to the garage, restore, camera), the
// pause panel, the lesson and first-play hints, the race overlays, the
// opponent markers and the debug read-outs (off). Built switched off.

namespace engine {
class GameObject;
}

namespace hud_layout {

// Widget names the game's tests and tools look up.
inline constexpr const char* kPanelName = "MobileHUD_Panel";
inline constexpr const char* kTouchControls = "touch_controls";
inline constexpr const char* kTiltControls = "tilt_controls";
inline constexpr const char* kPausePanel = "pause_panel";
inline constexpr const char* kMinimap = "minimap";
inline constexpr const char* kDebugNode = "hud_debug";

engine::GameObject* buildHud(engine::GameObject* root);

}  // namespace hud_layout
