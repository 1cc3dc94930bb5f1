#pragma once
// The input facade the game reads: keys, named axes, the primary pointer,
// touches, game-controller buttons and the accelerometer.
//
// Every source (SDL events, tests) feeds events into a queue; the platform
// phase of each frame calls `update`, which turns the queued events into this
// frame's state. So a key injected before a frame reads as pressed for that
// whole frame, exactly like a real key press.
//
// Desktop bindings of the named axes (smoothed like typical keyboard axes:
// sensitivity 3/s towards the pressed direction, gravity 3/s back to rest,
// snapping through zero on reversal; a controller stick counts when it is
// further out than the keys):
//   "Horizontal"  a/d, left/right arrows, controller left stick x and d-pad
//   "Vertical"    s/w, down/up arrows, controller left stick y and d-pad
//   "Jump"        space, controller button 5 (right shoulder) ... raw 0 or 1
//   "Sideways"    a/d          "Forwards" s/w        "Upwards" q/e, page down/up
//   "Mouse X", "Mouse Y"     pointer movement this frame x 0.1 (y up)
//   "Mouse ScrollWheel"      wheel notches this frame x 0.1
//
// Accelerometer, emulated on desktop: the device rests in landscape tilted
// 40 degrees towards the player, reading (0, -0.643, -0.766) in units of
// gravity. Holding q or the left arrow rolls it smoothly left (x towards
// -0.57, 35 degrees, at 100 degrees per second), e or the right arrow rolls it
// right; released, it rolls back. Tests set the vector with
// setAccelerationOverride.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/platform/key_code.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;       // pixels, y up from the bottom
    Vector2 deltaPosition;  // since the previous frame
    float deltaTime = 0.0f;
    int tapCount = 1;
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    // Keys by code and by name ("escape", "r", "joystick 1 button 0"). Unknown
    // names read as not pressed and are logged once.
    static bool getKey(KeyCode key);
    static bool getKeyDown(KeyCode key);
    static bool getKeyUp(KeyCode key);
    static bool getKey(std::string_view name);
    static bool getKeyDown(std::string_view name);
    static bool getKeyUp(std::string_view name);
    static bool anyKey();
    static bool anyKeyDown();

    // Named axes; unknown names read 0 and are logged once.
    static float getAxis(std::string_view axis);
    static float getAxisRaw(std::string_view axis);
    // Axes used as buttons ("Jump"): held when the raw value is not zero.
    static bool getButton(std::string_view axis);
    static bool getButtonDown(std::string_view axis);
    static bool getButtonUp(std::string_view axis);

    // Primary pointer: 0 left, 1 right, 2 middle.
    static bool getMouseButton(int button);
    static bool getMouseButtonDown(int button);
    static bool getMouseButtonUp(int button);
    static Vector3 mousePosition();  // pixels, y up from the bottom, z 0
    static Vector2 mouseScrollDelta();

    // The mouse with its left button held is touch 0; real touches follow.
    static int touchCount();
    static Touch getTouch(int index);  // a zero touch when out of range
    static const std::vector<Touch>& touches();

    static Vector3 acceleration();
    static void setAccelerationOverride(std::optional<Vector3> value);

    // The back key of phones.
    static constexpr KeyCode backKey = KeyCode::Escape;

    // ---- Feeding (platform layer and tests). Events take effect at the next update().
    static void injectKeyDown(KeyCode key);
    static void injectKeyUp(KeyCode key);
    static void injectKeyDown(std::string_view name);
    static void injectKeyUp(std::string_view name);
    // Joystick numbers start at 1; the "any controller" code follows automatically.
    static void injectJoystickButton(int joystick, int button, bool down);
    // Stick and trigger axes, -1..1, y up.
    static void injectJoystickAxes(int joystick, Vector2 leftStick);
    static void injectMousePosition(Vector2 pixelsYUp);
    static void injectMouseButton(int button, bool down);
    static void injectMouseScroll(float notches);
    static void injectTouchBegan(int fingerId, Vector2 position);
    static void injectTouchMoved(int fingerId, Vector2 position);
    static void injectTouchEnded(int fingerId, Vector2 position);
    static void injectTouch(int fingerId, Vector2 position, TouchPhase phase);
    // Drops a controller's held buttons and stick (it was unplugged).
    static void injectJoystickRemoved(int joystick);
    // Releases everything held (the window lost focus).
    static void releaseAll();

    // A screen in front of the game takes the keys, as an advert's own
    // activity does on a phone (its back key closes the advert, never the
    // game's quit dialog): while a capture is set, each keyboard key press
    // goes to it at the next update() instead of to the game, for which the
    // key stays up. Releases still reach the game, so nothing is left held.
    // Controller buttons are not captured. Null ends the capture.
    static void setKeyCapture(std::function<void(KeyCode)> capture);

    // Advances one frame: applies the queued events and steps the axis smoothing
    // and the emulated accelerometer by the unscaled frame time.
    static void update(float unscaledDeltaTime);

    static void resetStatics();
};

}  // namespace engine
