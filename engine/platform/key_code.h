#pragma once
// Key codes: keyboard keys, mouse buttons and game-controller buttons share one
// numbering so that a key name ("escape", "mouse 0", "joystick 1 button 0")
// stands for exactly one code.

#include <string>
#include <string_view>

namespace engine {

enum class KeyCode : int {
    None = 0,
    Backspace, Tab, Return, Escape, Space, Delete, Insert, Home, End, PageUp, PageDown,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
    KeypadPeriod, KeypadDivide, KeypadMultiply, KeypadMinus, KeypadPlus, KeypadEnter,
    Minus, Equals, LeftBracket, RightBracket, Backslash, Semicolon, Quote, Comma, Period, Slash, BackQuote,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt, LeftCommand, RightCommand,
    CapsLock, Pause, Print,
    Mouse0, Mouse1, Mouse2, Mouse3, Mouse4, Mouse5, Mouse6,
    // "joystick button M" (any controller) is JoystickButton0 + M; "joystick N
    // button M" is joystickButton(N, M).
    JoystickButton0 = 1000,
};

inline constexpr int kJoystickButtons = 20;  // buttons per controller
inline constexpr int kMaxJoysticks = 8;      // "joystick 1" .. "joystick 8"

// Joystick 0 means "any controller".
constexpr KeyCode joystickButton(int joystick, int button) {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::JoystickButton0) + joystick * kJoystickButtons + button);
}
inline constexpr int kKeyCodeCount = static_cast<int>(KeyCode::JoystickButton0) + (kMaxJoysticks + 1) * kJoystickButtons;

// Lower-case names as the game writes them: "a", "1", "escape", "space", "left",
// "left shift", "[1]" (keypad), "f1", "mouse 0", "joystick button 2",
// "joystick 1 button 0". Unknown names give KeyCode::None.
KeyCode keyCodeFromName(std::string_view name);
std::string keyName(KeyCode code);

}  // namespace engine
