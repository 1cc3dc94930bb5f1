#pragma once
// One warning per missing piece of the mission's surroundings (HUD, minimap,
// route guidance, camera, sound, clip): the step it needed is skipped and
// the run goes on, but a condition that persists is reported only once.

#include <string>

namespace mission_log {

void once(const std::string& key, const std::string& text);
void resetStatics();

}  // namespace mission_log
