/*
 * Holds the screen size and refresh rate for the whole program; the setters keep each of them at 1
 * or more.
 */
#include "engine/platform/screen.h"

#include <algorithm>

namespace engine {
namespace {
// resetStatics repeats these defaults, so change both together.
int screenWidth = 1280;
int screenHeight = 720;
int refreshHz = 60;
}  // namespace

int Screen::width() { return screenWidth; }
int Screen::height() { return screenHeight; }
void Screen::setSize(int width, int height) {
    screenWidth = std::max(width, 1);
    screenHeight = std::max(height, 1);
}
float Screen::dpi() { return 96.0f; }
int Screen::refreshRate() { return refreshHz; }
void Screen::setRefreshRate(int hz) { refreshHz = hz >= 1 ? hz : 60; }
void Screen::resetStatics() {
    screenWidth = 1280;
    screenHeight = 720;
    refreshHz = 60;
}

}  // namespace engine
