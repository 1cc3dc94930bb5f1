// Input as the game reads it, fed by injected events one frame at a time.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/platform/input.h"
#include "engine/platform/platform_system.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/game_object.h"

using namespace engine;

namespace {

// Input keeps its state in statics, so the fixture resets it both before and after each test; a
// key left held, a tilt override or a key capture would otherwise leak into the next one. Tests
// inject events, call frame() to make them take effect, then read the state.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::resetForTests();
        Input::resetStatics();
        Log::setConsoleOutput(false);
    }
    void TearDown() override {
        Input::resetStatics();
        Engine::resetForTests();
        Log::setConsoleOutput(true);
    }
    // Injected events show up in the getters only after an update. The default step of 0.1 s keeps
    // the smoothing arithmetic simple: at 3 per second an axis moves 0.3 per frame.
    static void frame(float dt = 0.1f) { Input::update(dt); }
};

TEST(KeyNames, NamesAndCodesRoundTrip) {
    struct Case {
        const char* name;
        KeyCode code;
    };
    // Each row is checked in both directions, so the name has to be the exact spelling keyName
    // returns. Pad 0 stands for any pad and is written without a number, as in "joystick button
    // 3".
    const Case cases[] = {
        {"escape", KeyCode::Escape},
        {"r", KeyCode::R},
        {"space", KeyCode::Space},
        {"left", KeyCode::LeftArrow},
        {"up", KeyCode::UpArrow},
        {"1", KeyCode::Alpha1},
        {"[1]", KeyCode::Keypad1},
        {"f12", KeyCode::F12},
        {"left shift", KeyCode::LeftShift},
        {"mouse 0", KeyCode::Mouse0},
        {"joystick button 3", joystickButton(0, 3)},
        {"joystick 1 button 0", joystickButton(1, 0)},
        {"joystick 4 button 19", joystickButton(4, 19)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(keyCodeFromName(c.name), c.code) << c.name;
        EXPECT_EQ(keyName(c.code), c.name) << c.name;
    }
    EXPECT_EQ(keyCodeFromName("Escape"), KeyCode::Escape);  // names are not case-sensitive
    // These sit mostly just outside what is accepted. Button 19 parses and 20 does not, and pad 0
    // cannot be written out as "joystick 0" even though joystickButton(0, 3) is a valid code.
    for (const char* bad : {"", "joystick", "joystick 0 button 1", "joystick 9 button 1", "joystick 1 button 20",
                            "joystick 1 button -1", "joystick x button 1", "nokey"})
        EXPECT_EQ(keyCodeFromName(bad), KeyCode::None) << bad;
}

TEST_F(InputTest, KeyIsPressedForOneFrameHeldUntilReleasedAndReleasedForOneFrame) {
    Input::injectKeyDown("r");
    frame();
    EXPECT_TRUE(Input::getKeyDown(KeyCode::R));
    EXPECT_TRUE(Input::getKeyDown("r"));
    EXPECT_TRUE(Input::getKey("r"));
    EXPECT_TRUE(Input::anyKeyDown());
    // An update with no new event ends the pressed edge but keeps the key held.
    frame();
    EXPECT_FALSE(Input::getKeyDown("r"));
    EXPECT_TRUE(Input::getKey("r"));
    Input::injectKeyUp(KeyCode::R);
    frame();
    EXPECT_FALSE(Input::getKey("r"));
    EXPECT_TRUE(Input::getKeyUp("r"));
    frame();
    EXPECT_FALSE(Input::getKeyUp("r"));
    EXPECT_FALSE(Input::anyKey());
}

TEST_F(InputTest, RepeatedKeyDownDoesNotPressAgainAndEscapeIsTheBackKey) {
    Input::injectKeyDown(Input::backKey);
    frame();
    // A second down with no up in between finds the key already held, so it makes no new edge.
    // Sending it as KeyCode::Escape after Input::backKey also shows that both are one key.
    Input::injectKeyDown(KeyCode::Escape);
    frame();
    EXPECT_TRUE(Input::getKey("escape"));
    EXPECT_FALSE(Input::getKeyDown("escape"));
}

TEST_F(InputTest, UnknownKeyAndAxisNamesReadAsIdleAndAreLoggedOnce) {
    // Four reads with two unknown names must leave one message per name. getKey and getKeyDown
    // share the record of names already reported, so the second call stays silent.
    LogCapture log;
    EXPECT_FALSE(Input::getKey("warp drive"));
    EXPECT_FALSE(Input::getKeyDown("warp drive"));
    EXPECT_EQ(Input::getAxis("Warp"), 0.0f);
    EXPECT_EQ(Input::getAxis("Warp"), 0.0f);
    EXPECT_EQ(log.count("Input key is not defined: warp drive"), 1u);
    EXPECT_EQ(log.count("Input axis is not defined: Warp"), 1u);
}

TEST_F(InputTest, KeyboardAxesSmoothTowardsTheKeysAndBack) {
    Input::injectKeyDown("d");
    frame(0.1f);
    EXPECT_FLOAT_EQ(Input::getAxisRaw("Horizontal"), 1.0f);
    EXPECT_NEAR(Input::getAxis("Horizontal"), 0.3f, 1e-5f);  // sensitivity 3 per second
    // Five more steps of 0.3 would carry the value to 1.8; it stops at 1.
    for (int i = 0; i < 5; ++i) frame(0.1f);
    EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), 1.0f);
    EXPECT_FLOAT_EQ(Input::getAxis("Sideways"), 1.0f);

    // Reversing snaps through zero rather than crawling back across it.
    Input::injectKeyUp("d");
    // The release and the opposite press land in the same frame. The axis drops from 1 to 0 and
    // then takes one step of 0.3 the other way; without the snap it would read 0.7 here.
    Input::injectKeyDown("left");
    frame(0.1f);
    EXPECT_FLOAT_EQ(Input::getAxisRaw("Horizontal"), -1.0f);
    EXPECT_NEAR(Input::getAxis("Horizontal"), -0.3f, 1e-5f);

    Input::injectKeyUp("left");
    // Half a step this time: -0.3 moves back by 3 * 0.05 to -0.15.
    frame(0.05f);
    EXPECT_FLOAT_EQ(Input::getAxisRaw("Horizontal"), 0.0f);
    EXPECT_NEAR(Input::getAxis("Horizontal"), -0.15f, 1e-5f);  // gravity 3 per second
    // A full step is 0.3 but only 0.15 is left, so the value has to stop at zero instead of
    // overshooting to 0.15.
    frame(0.1f);
    EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), 0.0f);
}

TEST_F(InputTest, BothDirectionsHeldCancel) {
    Input::injectKeyDown("w");
    // "w" and "down" are different keys bound to opposite ends of the same axis, so their +1 and
    // -1 add up to 0.
    Input::injectKeyDown("down");
    frame();
    EXPECT_EQ(Input::getAxisRaw("Vertical"), 0.0f);
}

TEST_F(InputTest, DesktopBindingsOfTheFreeCameraAxes) {
    struct Case {
        const char* key;
        const char* axis;
        float raw;
    };
    const Case cases[] = {
        {"w", "Forwards", 1}, {"s", "Forwards", -1}, {"a", "Sideways", -1}, {"d", "Sideways", 1},
        {"e", "Upwards", 1},  {"q", "Upwards", -1},  {"page up", "Upwards", 1}, {"space", "Jump", 1},
        {"up", "Vertical", 1}, {"s", "Vertical", -1},
    };
    for (const auto& c : cases) {
        // Without a reset the keys of earlier rows would stay held; "w" followed by "s" would
        // cancel to 0 on "Forwards".
        Input::resetStatics();
        Input::injectKeyDown(c.key);
        frame();
        EXPECT_EQ(Input::getAxisRaw(c.axis), c.raw) << c.key << " " << c.axis;
    }
}

TEST_F(InputTest, JumpIsAButtonAxisWithoutSmoothing) {
    Input::injectKeyDown("space");
    // The step is deliberately short. An axis smoothed at 3 per second would have reached only
    // 0.03, so reading 1 shows that "Jump" skips the smoothing.
    frame(0.01f);
    EXPECT_EQ(Input::getAxis("Jump"), 1.0f);
    EXPECT_TRUE(Input::getButtonDown("Jump"));
    frame(0.01f);
    EXPECT_TRUE(Input::getButton("Jump"));
    EXPECT_FALSE(Input::getButtonDown("Jump"));
    Input::injectKeyUp("space");
    frame(0.01f);
    EXPECT_TRUE(Input::getButtonUp("Jump"));
    EXPECT_EQ(Input::getAxis("Jump"), 0.0f);
}

TEST_F(InputTest, ControllerButtonsReadPerPadAndForAnyPad) {
    // The arguments are pad, button and pressed state. One event sets both the numbered pad's key
    // and the matching any-pad key.
    Input::injectJoystickButton(2, 1, true);
    frame();
    EXPECT_TRUE(Input::getKeyDown("joystick 2 button 1"));
    EXPECT_TRUE(Input::getKeyDown("joystick button 1"));
    EXPECT_FALSE(Input::getKey("joystick 1 button 1"));

    // A second pad pressing the same button does not press "any pad" again,
    // and "any pad" is released only when the last pad lets go.
    Input::injectJoystickButton(1, 1, true);
    frame();
    EXPECT_FALSE(Input::getKeyDown("joystick button 1"));
    Input::injectJoystickButton(2, 1, false);
    frame();
    EXPECT_TRUE(Input::getKey("joystick button 1"));
    EXPECT_FALSE(Input::getKeyUp("joystick button 1"));
    // Unplugging a pad releases the buttons it held. Pad 1 was the last one holding button 1, so
    // the any-pad key is released in the same frame.
    Input::injectJoystickRemoved(1);
    frame();
    EXPECT_TRUE(Input::getKeyUp("joystick 1 button 1"));
    EXPECT_TRUE(Input::getKeyUp("joystick button 1"));

    // Button 5 (the right shoulder) of any pad is "Jump"; 0 is the HUD's.
    Input::injectJoystickButton(3, 0, true);
    frame();
    EXPECT_EQ(Input::getAxisRaw("Jump"), 0.0f);
    Input::injectJoystickButton(3, 5, true);
    frame();
    EXPECT_EQ(Input::getAxisRaw("Jump"), 1.0f);
}

TEST_F(InputTest, ControllerStickDrivesTheAxesPastItsDeadZone) {
    // The 0.1 falls inside the dead zone and reads as 0. The -0.6 passes through unscaled and
    // unsmoothed, since a smoothed axis would reach only -0.3 in this frame, while the raw value
    // becomes a full -1.
    Input::injectJoystickAxes(1, Vector2(0.1f, -0.6f));
    frame();
    EXPECT_EQ(Input::getAxis("Horizontal"), 0.0f);
    EXPECT_FLOAT_EQ(Input::getAxis("Vertical"), -0.6f);
    EXPECT_EQ(Input::getAxisRaw("Vertical"), -1.0f);
    // The stick still reports 0.1 sideways, so the 1 comes from the d-pad button alone, and it
    // arrives in a single frame.
    Input::injectJoystickButton(1, 14, true);  // d-pad right
    frame();
    EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), 1.0f);
}

TEST_F(InputTest, MouseIsThePrimaryPointerAndTouchZero) {
    Input::injectMousePosition({100, 50});
    frame();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::getAxis("Mouse X"), 0.0f);  // the first report is no movement

    Input::injectMouseButton(0, true);
    frame();
    EXPECT_TRUE(Input::getMouseButtonDown(0));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::getTouch(0).fingerId, 0);
    EXPECT_EQ(Input::getTouch(0).position, Vector2(100, 50));

    // The pointer moves by (30, -10). The mouse axes scale that by 0.1 to 3 and -1, while the
    // touch keeps its delta unscaled.
    Input::injectMousePosition({130, 40});
    frame();
    EXPECT_TRUE(Input::getMouseButton(0));
    EXPECT_FALSE(Input::getMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), Vector3(130, 40, 0));
    EXPECT_FLOAT_EQ(Input::getAxis("Mouse X"), 3.0f);
    EXPECT_FLOAT_EQ(Input::getAxis("Mouse Y"), -1.0f);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::getTouch(0).deltaPosition, Vector2(30, -10));

    // With no new position the movement falls back to zero instead of repeating the last delta,
    // and the held touch turns Stationary.
    frame();
    EXPECT_EQ(Input::getAxis("Mouse X"), 0.0f);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Stationary);

    // The touch stays listed for the frame in which it ends, so a game polling once per frame can
    // see Ended; it is gone one frame later.
    Input::injectMouseButton(0, false);
    frame();
    EXPECT_TRUE(Input::getMouseButtonUp(0));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
    frame();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::getTouch(5).fingerId, 0);  // out of range reads as a blank touch
}

TEST_F(InputTest, ScrollWheelReadsForOneFrame) {
    // The axis scales the scroll amount by 0.1, so 2 reads as 0.2, while mouseScrollDelta reports
    // the 2 itself.
    Input::injectMouseScroll(2);
    frame();
    EXPECT_FLOAT_EQ(Input::getAxis("Mouse ScrollWheel"), 0.2f);
    EXPECT_FLOAT_EQ(Input::mouseScrollDelta().y, 2.0f);
    frame();
    EXPECT_EQ(Input::getAxis("Mouse ScrollWheel"), 0.0f);
}

TEST_F(InputTest, InjectedTouchesGoThroughTheirPhasesAndThenDisappear) {
    // getTouch takes an index into the current list, not a finger id. Fingers 7 and 8 are listed
    // here in the order they began.
    Input::injectTouchBegan(7, {10, 10});
    Input::injectTouchBegan(8, {200, 20});
    frame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::getTouch(0).fingerId, 7);
    EXPECT_EQ(Input::getTouch(1).fingerId, 8);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);

    Input::injectTouchMoved(7, {15, 12});
    frame();
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::getTouch(0).deltaPosition, Vector2(5, 2));
    EXPECT_EQ(Input::getTouch(1).phase, TouchPhase::Stationary);

    Input::injectTouchEnded(7, {15, 12});
    frame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
    // Once finger 7 is dropped, finger 8 moves from index 1 to index 0. Code that follows a touch
    // over several frames has to match on fingerId.
    frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).fingerId, 8);

    // Moves and ends of a finger never seen to begin are ignored.
    Input::injectTouchMoved(99, {1, 1});
    Input::injectTouchEnded(98, {1, 1});
    frame();
    EXPECT_EQ(Input::touchCount(), 1);
}

TEST_F(InputTest, ReleaseAllLetsGoOfEverythingHeld) {
    Input::injectKeyDown("w");
    Input::injectMouseButton(0, true);
    Input::injectTouchBegan(3, {1, 1});
    Input::injectJoystickAxes(1, {1, 0});
    frame();
    // The releases behave like ordinary ones: the next update reports getKeyUp for "w" instead of
    // silently clearing it.
    Input::releaseAll();
    frame();
    EXPECT_FALSE(Input::getKey("w"));
    EXPECT_TRUE(Input::getKeyUp("w"));
    EXPECT_FALSE(Input::getMouseButton(0));
    EXPECT_EQ(Input::getAxisRaw("Horizontal"), 0.0f);
    // The two touches are the mouse pointer and finger 3.
    ASSERT_EQ(Input::touchCount(), 2);  // both end this frame
    EXPECT_EQ(Input::getTouch(1).phase, TouchPhase::Canceled);
}

TEST_F(InputTest, AccelerometerRestsTiltedTowardsThePlayerAndRollsWithTheTiltKeys) {
    // The reading is a unit vector even before the first update. A 40 degree pitch splits it into
    // about -0.643 on y and -0.766 on z.
    Vector3 rest = Input::acceleration();
    EXPECT_NEAR(rest.x, 0.0f, 1e-6f);
    EXPECT_NEAR(rest.y, -std::sin(40.0f * mathf::Deg2Rad), 1e-5f);
    EXPECT_NEAR(rest.z, -std::cos(40.0f * mathf::Deg2Rad), 1e-5f);
    EXPECT_NEAR(rest.magnitude(), 1.0f, 1e-5f);

    Input::injectKeyDown("q");
    frame(0.1f);  // 10 degrees of roll
    EXPECT_NEAR(Input::acceleration().x, -std::sin(10.0f * mathf::Deg2Rad), 1e-5f);
    // At 10 degrees a frame this would pass 100 degrees, but the roll stops at 35. The vector
    // keeps length 1, so y and z shrink as x grows.
    for (int i = 0; i < 10; ++i) frame(0.1f);
    EXPECT_NEAR(Input::acceleration().x, -std::sin(35.0f * mathf::Deg2Rad), 1e-5f);  // held at the limit
    EXPECT_NEAR(Input::acceleration().magnitude(), 1.0f, 1e-5f);

    Input::injectKeyUp("q");
    Input::injectKeyDown("right");
    // Going from 35 degrees one way to 35 the other is 70 degrees, seven frames at 10 each, so ten
    // are enough to arrive and be held at the limit.
    for (int i = 0; i < 10; ++i) frame(0.1f);
    EXPECT_NEAR(Input::acceleration().x, std::sin(35.0f * mathf::Deg2Rad), 1e-5f);
    Input::injectKeyUp("right");
    for (int i = 0; i < 10; ++i) frame(0.1f);
    EXPECT_NEAR(Input::acceleration().x, 0.0f, 1e-6f);
}

TEST_F(InputTest, AccelerationOverrideWinsUntilCleared) {
    Input::setAccelerationOverride(Vector3(0.3f, -0.5f, -0.8f));
    Input::injectKeyDown("e");
    // The override hides the roll but does not stop it; this one-second frame still tilts the
    // simulated device.
    frame(1.0f);
    EXPECT_EQ(Input::acceleration(), Vector3(0.3f, -0.5f, -0.8f));
    Input::setAccelerationOverride(Vector3::zero);  // a device without the sensor
    EXPECT_EQ(Input::acceleration(), Vector3::zero);
    // Zero is a valid override, so only nullopt clears it. No frame runs before the next read,
    // which already shows the roll built up underneath: sin(35 degrees) is about 0.57.
    Input::setAccelerationOverride(std::nullopt);
    EXPECT_GT(Input::acceleration().x, 0.5f);
}

// Reads input from inside the frame, as game components do.
class KeyWatcher : public ComponentOf<KeyWatcher> {
public:
    // Counts frames rather than a flag, so a press seen in both frames would show as 2.
    int pressedFrames = 0;
    void update() override {
        if (Input::getKeyDown("escape")) ++pressedFrames;
    }
};

TEST_F(InputTest, HeadlessPlatformFeedsInjectedInputToTheFrameWithoutStartingSdlVideo) {
    Engine::addSystem(std::make_unique<HeadlessPlatformSystem>());
    auto* watcher = GameObject::create("watcher")->addComponent<KeyWatcher>();
    Input::injectKeyDown("escape");
    // Nothing here calls Input::update directly; the platform system does it as part of runFrame.
    // The second frame checks that the pressed edge is gone.
    Engine::runFrame(1.0f / 60.0f);
    Engine::runFrame(1.0f / 60.0f);
    EXPECT_EQ(watcher->pressedFrames, 1);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

}  // namespace

TEST_F(InputTest, AKeyCaptureTakesPressesFromTheGameButLetsReleasesThrough) {
    // A key held before the capture starts: its release must still reach the game.
    Input::injectKeyDown("w");
    frame();
    std::vector<KeyCode> captured;
    // The lambda refers to a local vector, so it must not outlive the test body. The back key
    // below clears it well before that.
    Input::setKeyCapture([&captured](KeyCode key) {
        captured.push_back(key);
        // The back key ends the capture from inside it, as the advert's close does.
        if (key == Input::backKey) Input::setKeyCapture(nullptr);
    });
    Input::injectKeyDown(Input::backKey);
    Input::injectKeyDown("a");
    Input::injectKeyUp("w");
    Input::injectJoystickButton(1, 0, true);
    frame();
    // The back key comes first and clears the capture, yet "a" from the same frame is still
    // captured and never reaches the game. The pad button is not offered to the capture at all.
    EXPECT_EQ(captured, (std::vector<KeyCode>{KeyCode::Escape, KeyCode::A}));
    EXPECT_FALSE(Input::getKeyDown(Input::backKey));
    EXPECT_FALSE(Input::getKey("a"));
    EXPECT_TRUE(Input::getKeyUp("w"));
    EXPECT_TRUE(Input::getKeyDown("joystick 1 button 0"));

    // The capture ended with the back key: the next press is the game's again.
    Input::injectKeyUp(Input::backKey);
    frame();
    Input::injectKeyDown(Input::backKey);
    frame();
    EXPECT_TRUE(Input::getKeyDown(Input::backKey));
    EXPECT_EQ(captured.size(), 2u);
}
