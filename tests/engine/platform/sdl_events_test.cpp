// The windowed platform turns SDL's events into input, screen and application
// state. SDL's dummy video driver gives a real (invisible) window to post to.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "engine/core/log.h"
#include "engine/platform/input.h"
#include "engine/platform/platform_system.h"
#include "engine/platform/screen.h"
#include "engine/platform/window.h"
#include "engine/scene/application.h"
#include "engine/scene/frame_loop.h"

using namespace engine;

namespace {

// Events take the real route here: a test pushes them onto SDL's queue and pump() lets the
// platform system translate them. The engine, input and screen statics are reset on both sides of
// each test.
class SdlEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::resetForTests();
        Input::resetStatics();
        Screen::resetStatics();
        Log::setConsoleOutput(false);
        // SDL picks its driver when video starts, so this has to come before Window::create. The
        // final 1 replaces any value already set.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        Window::Options options;
        options.opengl = false;  // the dummy driver has no OpenGL
        options.width = 320;
        options.height = 240;
        std::string error;
        std::shared_ptr<Window> window = Window::create(options, error);
        ASSERT_TRUE(window) << error;
        // The engine takes ownership, so platform is a borrowed pointer that dangles after
        // Engine::resetForTests. The cast holds because the system added is the PlatformSystem
        // built on this line.
        platform = static_cast<PlatformSystem*>(Engine::addSystem(std::make_unique<PlatformSystem>(window)));
        windowId = SDL_GetWindowID(window->sdlWindow());
    }
    void TearDown() override {
        Engine::resetForTests();
        Input::resetStatics();
        Screen::resetStatics();
        Log::setConsoleOutput(true);
    }
    // Takes a copy so the timestamp can be filled in. SDL_PushEvent returns 1 only when the event
    // was queued; 0 means a filter dropped it and a negative value is an error.
    void post(SDL_Event e) {
        e.common.timestamp = SDL_GetTicks();
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    void key(SDL_Keycode sym, bool down, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = windowId;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        // A held key sends further SDL_KEYDOWN events, told apart from a fresh press only by this
        // flag.
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.sym = sym;
        post(e);
    }
    void windowEvent(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = windowId;
        e.window.event = event;
        post(e);
    }
    // Stands in for one frame: it drains the queue and also advances Input, so pressed and
    // released edges last until the next call.
    void pump() { platform->platformEvents(); }

    PlatformSystem* platform = nullptr;
    Uint32 windowId = 0;
};

TEST_F(SdlEventsTest, KeysArriveByNameAndRepeatsAreNotNewPresses) {
    EXPECT_EQ(Screen::width(), 320);
    EXPECT_EQ(Screen::height(), 240);
    key(SDLK_r, true);
    key(SDLK_ESCAPE, true);
    pump();
    EXPECT_TRUE(Input::getKeyDown("r"));
    EXPECT_TRUE(Input::getKeyDown(Input::backKey));
    key(SDLK_r, true, true);
    pump();
    EXPECT_FALSE(Input::getKeyDown("r"));
    EXPECT_TRUE(Input::getKey("r"));
    key(SDLK_r, false);
    pump();
    EXPECT_TRUE(Input::getKeyUp("r"));
}

TEST_F(SdlEventsTest, MouseRowsAreTurnedToRunUpFromTheBottom) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = windowId;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = 10;
    // SDL counts rows down from the top. In a window 240 high, row 0 becomes 239 - 0 = 239.
    e.button.y = 0;  // the top row
    post(e);
    pump();
    EXPECT_TRUE(Input::getMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), Vector3(10, 239, 0));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
}

TEST_F(SdlEventsTest, FocusLossReleasesKeysAndQuitIsRequested) {
    key(SDLK_w, true);
    pump();
    EXPECT_TRUE(Input::getKey("w"));
    // The focus flag changes in the pump that reads this event, but the key release needs one
    // more.
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    pump();
    EXPECT_FALSE(Application::isFocused());
    pump();  // the release lands with the next frame's update
    EXPECT_FALSE(Input::getKey("w"));
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    pump();
    EXPECT_TRUE(Application::isFocused());

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    post(quit);
    pump();
    EXPECT_TRUE(Application::quitRequested());
}

TEST_F(SdlEventsTest, TheLastWindowClosedLeavesSdlVideoStopped) {
    // SetUp's own window pointer is already gone, so the system held the last one. TearDown resets
    // again, which means resetting twice in a row has to work.
    Engine::resetForTests();  // drops the platform system and with it the window
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

}  // namespace
