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

// Graphics quality levels by name and the vertical-sync setting.
class QualitySettings {
public:
    static const std::vector<std::string>& names();
    static int getQualityLevel();
    // Clamped to the known levels.
    static void setQualityLevel(int level, bool applyExpensiveChanges = true);
    // 0 no vsync, 1 every blank, 2 every second blank; read by the render system each frame.
    static int vSyncCount();
    static void setVSyncCount(int count);
    static void resetStatics();
};

}  // namespace engine
