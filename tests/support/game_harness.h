#pragma once
// GameHarness: the real game booted inside a test, the way a player starts it.
// It goes through the executable's own start-up (app/boot.h): headless,
// seeded, on a fresh data folder of its own, one fixed 1/60 s frame at a
// time. Input reaches the game only as injected platform input (pointer,
// keys, axes), so a test walks the same routes a player does.
//
//   citydrive_test::GameHarness game;
//   ASSERT_TRUE(game.bootToGarage());
//   EXPECT_TRUE(game.click("btn_freeplay"));
//   game.frames(600);
//
// One harness at a time: the engine and the game keep class-wide state. The
// destructor stops the run, resets every class-wide state and removes the
// data folder, so the next harness in the same process starts afresh.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/boot.h"
#include "engine/core/log.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/platform/key_code.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"

class Motorcycle_Controller;

namespace citydrive_test {

// The car put down at the point facing yaw (degrees), moving forwards at speed
// (m/s) and not turning, with the chase camera starting afresh behind it.
void putDown(Motorcycle_Controller* car, engine::Vector3 at, float yaw, float speed = 0.0f);

class GameHarness {
public:
    struct Settings {
        uint32_t seed = 7;
        // Draw with the software renderer so screenshot() works; falls back
        // to headless (logged) where there is no surfaceless EGL.
        bool offscreen = false;
        // Keep the data folder of an earlier harness (a second start of the
        // same player); empty makes a fresh one.
        std::filesystem::path dataDir;
        // --promo-server: where cross-promotion feeds and images come from.
        std::string promoServer;
        // The screen in pixels from the first frame on; 0 keeps the display's own size.
        int screenWidth = 0, screenHeight = 0;
        // A player without a stored answer meets the advert-consent screen
        // over the garage; bootToGarage answers it as offered (Continue,
        // personalised) unless this is false.
        bool answerConsent = true;
    };

    GameHarness();
    explicit GameHarness(Settings settings);
    ~GameHarness();
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    // Boots and runs frames until the garage is up behind a finished load
    // (the level loaded, the garage screen open, no loading under way), and
    // answers the consent screen when it shows (Settings::answerConsent).
    ::testing::AssertionResult bootToGarage(int maxFrames = 1800);

    void frame();
    void frames(int n);
    // One long frame of the given length (at most a third of a second), in
    // which the world runs several physics steps: for long checks that need
    // the world to run, not every frame drawn (frameCount still counts one).
    void tick(float seconds);
    // Runs frames until the condition holds (checked before each frame);
    // false when it did not within maxFrames.
    bool runUntil(const std::function<bool()>& condition, int maxFrames);
    // Frames run since the boot.
    long long frameCount() const { return frames_; }

    // From the garage, the way a player goes: "Races" (or "Select" when the
    // garage shows a vehicle other than the chosen one), then the race
    // select's "Free drive"; runs until the player's car or bike is in the
    // game. From the race select, only the last step.
    ::testing::AssertionResult startFreePlay(int maxFrames = 120);
    // From the garage: "Races" (or "Select" when the garage shows a vehicle
    // other than the chosen one), until the race select is up.
    ::testing::AssertionResult openRaceSelect();
    // From the garage, the route the race select's buttons take: the race
    // select, past the tutorial offer ("No thanks") when it shows, the race's
    // grid button and "Race!"; runs until the race's racers stand on the grid.
    ::testing::AssertionResult startRace(int raceNumber, int maxFrames = 300);
    // From the garage: the race select, then the tutorial offer's "Tutorial".
    ::testing::AssertionResult startTutorialRace(int maxFrames = 300);
    // Runs frames until the named menu ("quib_select") is up; false if it was not.
    bool waitForMenu(const std::string& name, int maxFrames = 120);
    // In the garage: presses its "next" arrow until the catalogue vehicle
    // `id` stands on the turntable (shown, not yet chosen).
    ::testing::AssertionResult chooseVehicle(int id, int maxClicks = 16);

    // --- the screen ------------------------------------------------------------
    // An active object by name, or null.
    static engine::GameObject* find(const std::string& name);
    // A press and release on the widget's centre through the pointer, after
    // checking that a player could press it there: active, drawn (alpha
    // above 0.5), inside the screen, and the widget the pointer hits at that
    // point is this one (or lies inside it), so nothing covers it.
    ::testing::AssertionResult click(engine::GameObject* widget);
    ::testing::AssertionResult click(const std::string& name);
    // Whether click() would find the widget pressable, and why not.
    static ::testing::AssertionResult pressable(engine::GameObject* widget);
    // The widget's centre in screen pixels (y up from the bottom).
    static engine::Vector2 screenPoint(engine::GameObject* widget);
    // A press and release at a screen point with no checks at all, for
    // presses that must land on nothing (on a modal panel's shade).
    void clickAt(engine::Vector2 screenPixels);

    // --- keys --------------------------------------------------------------------
    // Down for one frame, then up for one.
    void pressKey(engine::KeyCode key);
    void holdKey(engine::KeyCode key, bool down);

    // --- the window ----------------------------------------------------------------
    // The window losing or getting back focus, reported as the platform does
    // (keys held while focus goes are let go). No frame runs.
    void setFocus(bool hasFocus);

    // --- the run -------------------------------------------------------------------
    citydrive_app::Session& session() { return session_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }
    // Everything logged since the harness started.
    engine::LogCapture& log() { return *log_; }
    // Ends the run as a quit does (quit callbacks, the store saved and
    // closed); the destructor does it when the test has not.
    void stop();
    // Writes the last drawn frame (offscreen only).
    bool screenshot(const std::string& file);
    // Draws the game as it stands again, without running a frame: nothing
    // moves, so two draws differ only by what the test changed between them.
    void redraw();
    // The last drawn frame, row 0 at the bottom (offscreen only; false headless).
    bool readScreen(std::vector<engine::Color32>& pixels, int& width, int& height);
    // The share of the screen's pixels these renderers draw: the frame drawn
    // again with them hidden, compared with it drawn with them (-1 headless).
    double shareDrawnBy(const std::vector<engine::Renderer*>& parts);

private:
    Settings settings_;
    std::filesystem::path dataDir_;
    bool ownsDataDir_ = false;
    citydrive_app::Session session_;
    std::unique_ptr<engine::LogCapture> log_;
    long long frames_ = 0;
    bool stopped_ = false;
};

}  // namespace citydrive_test
