#pragma once
// Application-level state and events: focus, pause and quit. The platform
// system reports window events here; components hear them through
// onApplicationFocus / onApplicationPause, and the preferences store is saved
// whenever focus is lost, the application is paused, and on quit.

#include <string>

namespace engine {

class Application {
public:
    // Asks the main loop to stop after the current frame.
    static void quit();
    static bool quitRequested();

    static bool isFocused();
    static bool isPaused();
    // Reported by the platform layer (or tests). Repeats of the current state
    // are ignored. Components get onApplicationFocus / onApplicationPause at
    // once; losing focus and pausing save the preferences.
    static void setFocus(bool hasFocus);
    static void setPaused(bool paused);

    // True when running without a window (--headless, --offscreen, tests).
    static bool isBatchMode();
    static void setBatchMode(bool batch);
    // Frames per second the loop aims for (-1: as fast as vsync allows).
    static int targetFrameRate();
    static void setTargetFrameRate(int fps);

    // Who the application is: its package identifier ("com.tamber.citydrive"),
    // version text, product and company names. Set once by the content at
    // start-up; services read it (store links, the cross-promotion feed).
    struct Identity {
        std::string identifier;
        std::string version;
        std::string productName;
        std::string companyName;
    };
    static const Identity& identity();
    static void setIdentity(Identity identity);

    static void resetStatics();
};

}  // namespace engine
