#pragma once
// The mission part of the HUD (MissionStarter): the package icons and the
// fleeing cars' health bars at the top, the giver's offer card with its
// stars, text and start button at the right, the dot over the giver with
// the arrow toward it, and the GO label.

namespace engine {
class GameObject;
}

namespace mission_hud {

inline constexpr const char* kNodeName = "mission_hud";
inline constexpr const char* kStartButton = "btn_mission_start";

void buildMissionHud(engine::GameObject* hud, engine::GameObject* root);

}  // namespace mission_hud
