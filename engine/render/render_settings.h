#pragma once
// Scene-wide rendering settings: fog (exponential squared: visibility =
// exp(-(density x distance)^2)) and the ambient light colour.

#include <string>
#include <vector>

#include "engine/math/color.h"

namespace engine {

class RenderSettings {
public:
    static bool fog;
    static Color fogColor;
    static float fogDensity;
    static Color ambientLight;
    static void resetStatics();  // fog off, grey fog 0.01, ambient 0.2 grey
};

// Graphics quality levels by name, the master texture limit and the
// vertical-sync setting.
class QualitySettings {
public:
    static const std::vector<std::string>& names();
    // The game names its own levels (level 0 first); the current level is
    // clamped to the new list. An empty list is ignored.
    static void setNames(std::vector<std::string> levelNames);
    static int getQualityLevel();
    // Clamped to the known levels.
    static void setQualityLevel(int level, bool applyExpensiveChanges = true);
    // Mip levels dropped from every mipmapped texture the cameras draw: 0 full
    // size, 1 half size, ... (0 to 3). The widgets and render textures keep full size.
    static int masterTextureLimit();
    static void setMasterTextureLimit(int limit);
    // 0 no vsync, 1 every blank, 2 every second blank; read by the render system each frame.
    static int vSyncCount();
    static void setVSyncCount(int count);
    static void resetStatics();
};

}  // namespace engine
