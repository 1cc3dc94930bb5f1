/*
 * Turns SDL's event queue into calls on Input, Screen and Application once per platform phase. The
 * constructor opens the controllers already plugged in and publishes the window's size; after that
 * platformEvents drains the queue, translating SDL's key, button and position conventions into the
 * engine's, and finishes with one Input::update. Impl holds what must survive between events:
 * which controller sits in which joystick slot, each stick's last position and the number given to
 * each finger. With no window, the system only advances Input, as the headless variant does.
 */
#include "engine/platform/platform_system.h"

#include <SDL.h>

#include <array>
#include <map>

#include "engine/core/log.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/platform/window.h"
#include "engine/scene/application.h"
#include "engine/scene/time.h"

namespace engine {
namespace {

// Maps by keycode, which follows the user's keyboard layout, rather than by physical position.
// Runs that are contiguous in both SDL and KeyCode are converted by offset, the rest by the
// switch; keys with no counterpart give None, which platformEvents drops.
KeyCode fromSdl(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    // SDL places keypad 0 after keypad 9, whereas KeyCode has it before keypad 1. The offset
    // therefore starts at 1, and keypad 0 has its own case below.
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad1) + (k - SDLK_KP_1));
    switch (k) {
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_RETURN: return KeyCode::Return;
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_DELETE: return KeyCode::Delete;
        case SDLK_INSERT: return KeyCode::Insert;
        case SDLK_HOME: return KeyCode::Home;
        case SDLK_END: return KeyCode::End;
        case SDLK_PAGEUP: return KeyCode::PageUp;
        case SDLK_PAGEDOWN: return KeyCode::PageDown;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_KP_0: return KeyCode::Keypad0;
        case SDLK_KP_PERIOD: return KeyCode::KeypadPeriod;
        case SDLK_KP_DIVIDE: return KeyCode::KeypadDivide;
        case SDLK_KP_MULTIPLY: return KeyCode::KeypadMultiply;
        case SDLK_KP_MINUS: return KeyCode::KeypadMinus;
        case SDLK_KP_PLUS: return KeyCode::KeypadPlus;
        case SDLK_KP_ENTER: return KeyCode::KeypadEnter;
        case SDLK_MINUS: return KeyCode::Minus;
        case SDLK_EQUALS: return KeyCode::Equals;
        case SDLK_LEFTBRACKET: return KeyCode::LeftBracket;
        case SDLK_RIGHTBRACKET: return KeyCode::RightBracket;
        case SDLK_BACKSLASH: return KeyCode::Backslash;
        case SDLK_SEMICOLON: return KeyCode::Semicolon;
        case SDLK_QUOTE: return KeyCode::Quote;
        case SDLK_COMMA: return KeyCode::Comma;
        case SDLK_PERIOD: return KeyCode::Period;
        case SDLK_SLASH: return KeyCode::Slash;
        case SDLK_BACKQUOTE: return KeyCode::BackQuote;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RCTRL: return KeyCode::RightControl;
        case SDLK_LALT: return KeyCode::LeftAlt;
        case SDLK_RALT: return KeyCode::RightAlt;
        case SDLK_LGUI: return KeyCode::LeftCommand;
        case SDLK_RGUI: return KeyCode::RightCommand;
        case SDLK_CAPSLOCK: return KeyCode::CapsLock;
        case SDLK_PAUSE: return KeyCode::Pause;
        case SDLK_PRINTSCREEN: return KeyCode::Print;
        case SDLK_AC_BACK: return KeyCode::Escape;  // a phone's back key
        default: return KeyCode::None;
    }
}

// Controller buttons in the numbering desktop games know: A 0, B 1, X 2, Y 3,
// left and right shoulder 4 and 5, back 6, start 7, stick clicks 8 and 9,
// guide 10, d-pad up, down, left, right 11 to 14.
int buttonNumber(Uint8 b) {
    // Buttons outside this numbering give -1 and are ignored by the caller. The highest result,
    // 14, stays below kJoystickButtons, so one pad's codes cannot run into the next pad's.
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: return 0;
        case SDL_CONTROLLER_BUTTON_B: return 1;
        case SDL_CONTROLLER_BUTTON_X: return 2;
        case SDL_CONTROLLER_BUTTON_Y: return 3;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return 4;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return 5;
        case SDL_CONTROLLER_BUTTON_BACK: return 6;
        case SDL_CONTROLLER_BUTTON_START: return 7;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return 8;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return 9;
        case SDL_CONTROLLER_BUTTON_GUIDE: return 10;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return 11;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return 12;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return 13;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return 14;
        default: return -1;
    }
}

// Not a plain subtraction: SDL counts left, middle, right as 1, 2, 3, while here right is 1 and
// middle is 2. Other buttons give -1.
int mouseButtonNumber(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        case SDL_BUTTON_X1: return 3;
        case SDL_BUTTON_X2: return 4;
        default: return -1;
    }
}

}  // namespace

void HeadlessPlatformSystem::platformEvents() { Input::update(Time::unscaledDeltaTime()); }

// Keeps the SDL types out of the header. Slot numbers are the joystick numbers the game sees, and
// they stay fixed while a controller is connected.
struct PlatformSystem::Impl {
    struct Pad {
        // Non-null marks the slot as taken; the slot owns the handle until close or shutdown
        // releases it.
        SDL_GameController* controller = nullptr;
        // SDL's id for this connection. Device indices shift as controllers come and go, so later
        // events are matched by this id instead.
        SDL_JoystickID instance = -1;
        Vector2 stick;
    };
    std::array<Pad, kMaxJoysticks + 1> pads{};  // slot 0 unused: "joystick 1" is slot 1
    // Maps SDL's finger ids, which can be any value, to the small numbers passed to Input. An
    // entry lives from finger down to finger up.
    std::map<SDL_FingerID, int> fingers;
    int nextFinger = 1;
    // True while this object holds a reference on SDL's controller subsystem, so that shutdown
    // gives back exactly the one it took.
    bool controllersStarted = false;

    // Returns 0 for an unknown id, which works as "not found" because slot 0 is never filled.
    int slotOf(SDL_JoystickID id) const {
        for (int i = 1; i <= kMaxJoysticks; ++i)
            if (pads[i].controller && pads[i].instance == id) return i;
        return 0;
    }
    // Takes a device index, not an instance id. The controller goes into the lowest free slot: if
    // joystick 1 is unplugged while 2 stays, the next one connected becomes joystick 1 and 2 keeps
    // its number. With eight slots taken, the loop ends without opening anything.
    void open(int deviceIndex) {
        if (!SDL_IsGameController(deviceIndex)) return;
        SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
        // SDL also announces controllers that were present at startup, so one opened by the
        // constructor can come round again as an added event. Without this test it would fill two
        // slots.
        if (slotOf(id)) return;
        for (int i = 1; i <= kMaxJoysticks; ++i) {
            if (pads[i].controller) continue;
            SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
            if (!c) return;
            pads[i] = {c, id, {}};
            // SDL may have no name for the device, and a null pointer must not be appended to a
            // string.
            Log::log(std::string("Game controller connected as joystick ") + std::to_string(i) + ": " +
                     (SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "unnamed"));
            return;
        }
    }
    // Takes an instance id, unlike open. Once the slot is cleared, late events from this
    // controller resolve to slot 0 and are dropped.
    void close(SDL_JoystickID id) {
        int slot = slotOf(id);
        if (!slot) return;
        SDL_GameControllerClose(pads[slot].controller);
        pads[slot] = {};
        Input::injectJoystickRemoved(slot);
    }
};

PlatformSystem::PlatformSystem(std::shared_ptr<Window> window) : window_(std::move(window)), impl_(std::make_unique<Impl>()) {
    // impl_ exists even without a window, so shutdown and joystickCount work on empty slots.
    if (!window_) return;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        impl_->controllersStarted = true;
        for (int i = 0; i < SDL_NumJoysticks(); ++i) impl_->open(i);
    } else {
        Log::warning(std::string("Game controllers unavailable: ") + SDL_GetError());
    }
    // Resize events report only changes, so the starting size has to be published here.
    Screen::setSize(window_->width(), window_->height());
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(window_->sdlWindow(), &mode) == 0) Screen::setRefreshRate(mode.refresh_rate);
}

// window_ is released after this body has run, so the controllers are closed before this object
// lets go of the window.
PlatformSystem::~PlatformSystem() { shutdown(); }

// Can be called more than once: the first call empties the slots and clears the flag, so the
// destructor's call then does nothing. Handles are closed before the subsystem that owns them is
// quit.
void PlatformSystem::shutdown() {
    for (auto& pad : impl_->pads)
        if (pad.controller) SDL_GameControllerClose(pad.controller);
    impl_->pads = {};
    if (impl_->controllersStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    impl_->controllersStarted = false;
}

// Counts filled slots, which need not be the first ones: after joystick 1 is unplugged, a count of
// 1 may stand for joystick 2.
int PlatformSystem::joystickCount() const {
    int n = 0;
    for (const auto& p : impl_->pads) n += p.controller ? 1 : 0;
    return n;
}

void PlatformSystem::platformEvents() {
    if (!window_) {
        Input::update(Time::unscaledDeltaTime());
        return;
    }
    int height = window_->height();
    int width = window_->width();
    // SDL reports the mouse in window units; the game works in drawable pixels.
    int windowW = 0, windowH = 0;
    SDL_GetWindowSize(window_->sdlWindow(), &windowW, &windowH);
    float scaleX = windowW > 0 ? static_cast<float>(width) / windowW : 1.0f;
    float scaleY = windowH > 0 ? static_cast<float>(height) / windowH : 1.0f;
    // Scales to drawable pixels and flips y, since SDL counts down from the top and the game up
    // from the bottom. With a 1280 x 720 window on a 2560 x 1440 drawable, (10, 20) becomes (20,
    // 1399). The - 1 puts SDL's row 0 on the top pixel row, height - 1.
    auto pixel = [&](float x, float y) {
        return Vector2(x * scaleX, static_cast<float>(height) - 1.0f - y * scaleY);
    };

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                Application::quit();
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        Application::setFocus(true);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        // Keys held while the window lost focus never report their release.
                        Input::releaseAll();
                        Application::setFocus(false);
                        break;
                    // One resize can raise both events; the second just sets the same size again.
                    // The locals are refreshed too, because finger positions later in this loop
                    // are scaled by them.
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED:
                        width = window_->width();
                        height = window_->height();
                        Screen::setSize(width, height);
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        Application::setPaused(true);
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                        Application::setPaused(false);
                        break;
                    default:
                        break;
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // Auto-repeat of a held key is dropped, so one press is injected once.
                if (e.key.repeat) break;
                KeyCode k = fromSdl(e.key.keysym.sym);
                if (k == KeyCode::None) break;
                if (e.type == SDL_KEYDOWN) Input::injectKeyDown(k); else Input::injectKeyUp(k);
                break;
            }
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // the finger events carry it
                Input::injectMousePosition(pixel(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                int b = mouseButtonNumber(e.button.button);
                if (b < 0) break;
                // The position goes in before the button, so a click is placed where it happened
                // even if no motion event preceded it.
                Input::injectMousePosition(pixel(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                Input::injectMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
                break;
            }
            case SDL_MOUSEWHEEL:
                if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
                // With flipped ("natural") scrolling SDL reports the opposite sign; negating it
                // gives the game one direction on either setting.
                Input::injectMouseScroll(static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y
                                                                                                         : e.wheel.y));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Finger positions arrive as fractions of the window with y down, so no
                // window-to-pixel scale is needed: y = 0.25 at height 720 gives 540.
                Vector2 p(e.tfinger.x * static_cast<float>(width), (1.0f - e.tfinger.y) * static_cast<float>(height));
                auto it = impl_->fingers.find(e.tfinger.fingerId);
                if (e.type == SDL_FINGERDOWN) {
                    // Finger ids start at 1: touch 0 is the mouse.
                    int id = impl_->nextFinger++;
                    impl_->fingers[e.tfinger.fingerId] = id;
                    Input::injectTouchBegan(id, p);
                } else if (it != impl_->fingers.end()) {
                    if (e.type == SDL_FINGERMOTION) {
                        Input::injectTouchMoved(it->second, p);
                    } else {
                        Input::injectTouchEnded(it->second, p);
                        // Erased only after its number has been passed on, since erasing
                        // invalidates the iterator. Numbers are not reused: after touches 1 and 2
                        // lift, the next finger is 3.
                        impl_->fingers.erase(it);
                    }
                }
                break;
            }
            // For an added controller, which is a device index; for a removed one it is an
            // instance id. Hence the different parameters of open and close.
            case SDL_CONTROLLERDEVICEADDED:
                impl_->open(e.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                impl_->close(e.cdevice.which);
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP: {
                int slot = impl_->slotOf(e.cbutton.which);
                int b = buttonNumber(e.cbutton.button);
                if (slot && b >= 0) Input::injectJoystickButton(slot, b, e.type == SDL_CONTROLLERBUTTONDOWN);
                break;
            }
            case SDL_CONTROLLERAXISMOTION: {
                int slot = impl_->slotOf(e.caxis.which);
                if (!slot) break;
                float v = static_cast<float>(e.caxis.value) / 32767.0f;
                // SDL reports one axis per event but Input takes both, so the other half is
                // remembered here. Events for the right stick and the triggers leave without
                // injecting anything.
                Vector2& stick = impl_->pads[slot].stick;
                if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) stick.x = v;
                else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) stick.y = -v;  // SDL's y runs down
                else break;
                Input::injectJoystickAxes(slot, stick);
                break;
            }
            default:
                break;
        }
    }
    // Runs once, after the queue is empty, so that the update follows the injections of this
    // frame.
    Input::update(Time::unscaledDeltaTime());
}

}  // namespace engine
