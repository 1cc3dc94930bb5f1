#pragma once
// The game's start-up and frame pacing, shared by the executable and by the
// in-process test harness so both boot exactly the same way: data folder and
// preferences store, seed, the backends for the display mode (with the
// logged fallbacks), the content, and the first scene.
//
//   citydrive_app::Session s = citydrive_app::start(options);
//   if (!s.ok()) ...;
//   while (...) citydrive_app::runFrame(s);
//   citydrive_app::stop(s);

#include <functional>
#include <string>

#include "app/options.h"

namespace citydrive_app {

enum class DisplayMode { Headless, Offscreen, Windowed };

struct Session {
    // The mode that actually started (a window that cannot open falls back).
    DisplayMode mode = DisplayMode::Headless;
    // Writes the last drawn frame as a PNG; null while no renderer draws.
    std::function<bool(const std::string&)> writeScreenshot;
    std::string error;  // why start-up failed; empty when it went well
    bool ok() const { return error.empty(); }
};

// Opens the store, seeds the random numbers, adds the backends, registers the
// content and loads the first scene. Every load is logged by name.
Session start(const Options& options);

// One frame: a fixed 1/60 s without a window (so headless and offscreen runs
// repeat exactly), real time paced to the frame period in a window.
void runFrame(Session& session);

// Quit callbacks run, the store is saved and closed.
void stop(Session& session);

}  // namespace citydrive_app
