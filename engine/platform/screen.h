#pragma once
// The size of the game's screen in pixels: the window's drawable, or the
// offscreen frame size, or the configured headless size. The platform layer
// keeps it current on resizes.

namespace engine {

class Screen {
public:
    static int width();
    static int height();
    // Called by the window and backends; sizes below 1 are taken as 1.
    static void setSize(int width, int height);
    // Dots per inch the game lays out touch targets with; 96 on desktop.
    static float dpi();
    // Vertical blanks per second of the display the window is on (60 without
    // a window or when the display does not say); paces vsync'd frames.
    static int refreshRate();
    static void setRefreshRate(int hz);  // values below 1 are taken as 60
    static void resetStatics();  // 1280 x 720 at 60 Hz
};

}  // namespace engine
