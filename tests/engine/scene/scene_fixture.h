/*
 * Gives the scene tests a freshly reset engine and one ordered log, which component callbacks fill
 * through note() and tests compare through events().
 */
#pragma once
// Shared by the scene tests: a clean engine per test and a log of callbacks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/scene/application.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/game_object.h"
#include "engine/scene/resources.h"
#include "engine/scene/routine.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"

namespace scene_test {

// Callbacks append "<object>.<event>" here.
inline std::vector<std::string>& events() {
    // A static local of an inline function is a single object for the whole program, so callbacks
    // and checks in different source files share this log.
    static std::vector<std::string> e;
    return e;
}
inline void note(const std::string& s) { events().push_back(s); }

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes before the log is cleared, so that notes from callbacks it may trigger
        // do not reach the test.
        engine::Engine::resetForTests();
        engine::Log::setConsoleOutput(false);
        events().clear();
    }
    void TearDown() override {
        engine::Engine::resetForTests();
        engine::Log::setConsoleOutput(true);
        events().clear();
    }
    static void frames(int n, float dt = 1.0f / 60.0f) {
        // The same dt goes to each frame, so n frames add n * dt of unscaled time.
        for (int i = 0; i < n; ++i) engine::Engine::runFrame(dt);
    }
};

// Records every lifecycle callback under the object's name.
class Recorder : public engine::ComponentOf<Recorder> {
public:
    void awake() override { note(name() + ".awake"); }
    void onEnable() override { note(name() + ".onEnable"); }
    void start() override { note(name() + ".start"); }
    void fixedUpdate() override { note(name() + ".fixedUpdate"); }
    void update() override { note(name() + ".update"); }
    void lateUpdate() override { note(name() + ".lateUpdate"); }
    void onDisable() override { note(name() + ".onDisable"); }
    void onDestroy() override { note(name() + ".onDestroy"); }
};

}  // namespace scene_test
