/*
 * Keeps fog, ambient light and the quality choices as process-wide values. The render system reads
 * them afresh: buildPass copies fog and ambient into each camera's pass, and render() checks the
 * vertical-sync count once per frame. The quality setters clamp their input.
 */
#include "engine/render/render_settings.h"

#include <algorithm>

namespace engine {

bool RenderSettings::fog = false;
Color RenderSettings::fogColor = Color(0.5f, 0.5f, 0.5f, 1.0f);
float RenderSettings::fogDensity = 0.01f;
Color RenderSettings::ambientLight = Color(0.2f, 0.2f, 0.2f, 1.0f);

void RenderSettings::resetStatics() {
    fog = false;
    fogColor = Color(0.5f, 0.5f, 0.5f, 1.0f);
    fogDensity = 0.01f;
    ambientLight = Color(0.2f, 0.2f, 0.2f, 1.0f);
}

namespace {
constexpr int kDefaultLevel = 5;
constexpr int kMaxTextureLimit = 3;
int qualityLevel = kDefaultLevel;
int vSync = 1;
int textureLimit = 0;

const std::vector<std::string>& defaultNames() {
    static const std::vector<std::string> n = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
    return n;
}
std::vector<std::string>& levelNames() {
    // A separate copy of the defaults, so renaming the levels leaves defaultNames() intact for
    // resetStatics().
    static std::vector<std::string> n = defaultNames();
    return n;
}
}  // namespace

const std::vector<std::string>& QualitySettings::names() { return levelNames(); }
void QualitySettings::setNames(std::vector<std::string> names) {
    if (names.empty()) return;
    levelNames() = std::move(names);
    // Clamps the current level to the new list: level 5 with three names left becomes 2.
    setQualityLevel(qualityLevel);
}
int QualitySettings::getQualityLevel() { return qualityLevel; }
void QualitySettings::setQualityLevel(int level, bool) {
    // The list is never empty, because setNames refuses an empty one, so the upper bound is at
    // least 0.
    qualityLevel = std::clamp(level, 0, static_cast<int>(names().size()) - 1);
}
int QualitySettings::masterTextureLimit() { return textureLimit; }
void QualitySettings::setMasterTextureLimit(int limit) { textureLimit = std::clamp(limit, 0, kMaxTextureLimit); }
int QualitySettings::vSyncCount() { return vSync; }
void QualitySettings::setVSyncCount(int count) { vSync = std::clamp(count, 0, 4); }
void QualitySettings::resetStatics() {
    levelNames() = defaultNames();
    qualityLevel = kDefaultLevel;
    vSync = 1;
    textureLimit = 0;
}

}  // namespace engine
