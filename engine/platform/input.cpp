/*
 * Turns a queue of input events into one frame's snapshot of keys, axes, pointer, touches and
 * tilt, held in a single State that the static Input methods share. The inject methods only append
 * to the queue. Input::update swaps the queue out, applies the events in order, then derives axes,
 * the touch list and roll from the result, so the getters give the same answers from one update to
 * the next. Key edges last for one update, which is why update has to run once per frame before
 * anything reads input.
 */
#include "engine/platform/input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>

#include "engine/core/log.h"
#include "engine/math/mathf.h"

namespace engine {
namespace {

enum class EventType { Key, JoystickButton, JoystickAxes, JoystickRemoved, MousePosition, MouseButton, Scroll, Touch };

// One queued input. Which fields count depends on the type: a joystick button uses code for the
// controller and index for the button, while a touch uses code for the finger, value for the
// position and phase.
struct Event {
    EventType type;
    int code;   // key code, joystick number, mouse button, finger id
    int index;  // joystick button
    bool down;
    Vector2 value;
    TouchPhase phase;
    Event(EventType t, int c = 0, int i = 0, bool d = false, Vector2 v = {}, TouchPhase p = TouchPhase::Began)
        : type(t), code(c), index(i), down(d), value(v), phase(p) {}
};

enum class AxisSource { Keys, MouseX, MouseY, Scroll };

struct AxisDef {
    const char* name;
    AxisSource source;
    // Alternatives for one direction: holding several keys of the same list counts the same as
    // holding one.
    std::vector<KeyCode> negative;
    std::vector<KeyCode> positive;
    int stick = -1;  // 0: left stick x, 1: left stick y, -1: none
    // When false, getAxis returns the raw value at once, and update moves on before a stick could
    // contribute.
    bool smoothed = true;
};

// Typical keyboard-axis tuning: reach full deflection in a third of a second,
// fall back as fast, and snap through zero when the direction reverses.
constexpr float kSensitivity = 3.0f;
constexpr float kGravity = 3.0f;
constexpr float kMouseSensitivity = 0.1f;
// Deflections below this are dropped but larger ones are not rescaled, so an axis leaves rest with
// a jump from 0 to at least 0.19.
constexpr float kStickDeadZone = 0.19f;

// The position in this table is the axis's identity: axisIndex returns it, and the three axis
// arrays in State are sized from the table and indexed by it.
const std::vector<AxisDef>& axisDefs() {
    static const std::vector<AxisDef> defs = {
        {"Horizontal", AxisSource::Keys, {KeyCode::A, KeyCode::LeftArrow}, {KeyCode::D, KeyCode::RightArrow}, 0},
        {"Vertical", AxisSource::Keys, {KeyCode::S, KeyCode::DownArrow}, {KeyCode::W, KeyCode::UpArrow}, 1},
        // Pad buttons 0 to 2 belong to the HUD's large buttons; the right
        // shoulder is free for the handbrake.
        {"Jump", AxisSource::Keys, {}, {KeyCode::Space, joystickButton(0, 5)}, -1, false},
        {"Sideways", AxisSource::Keys, {KeyCode::A}, {KeyCode::D}},
        {"Forwards", AxisSource::Keys, {KeyCode::S}, {KeyCode::W}},
        {"Upwards", AxisSource::Keys, {KeyCode::Q, KeyCode::PageDown}, {KeyCode::E, KeyCode::PageUp}},
        {"Mouse X", AxisSource::MouseX, {}, {}},
        {"Mouse Y", AxisSource::MouseY, {}, {}},
        {"Mouse ScrollWheel", AxisSource::Scroll, {}, {}},
    };
    return defs;
}

// SDL game-controller d-pad buttons as our button numbers.
constexpr int kDpadUp = 11, kDpadDown = 12, kDpadLeft = 13, kDpadRight = 14;

// Emulated tilt: a landscape phone leaning 40 degrees towards the player.
constexpr float kRestPitchDegrees = 40.0f;
constexpr float kMaxRollDegrees = 35.0f;
constexpr float kRollSpeedDegrees = 100.0f;

// A finger's touch with its place in the landing order, by which update lists the real touches.
struct TouchState {
    Touch touch;
    uint64_t order = 0;
};

struct State {
    std::vector<uint8_t> held = std::vector<uint8_t>(kKeyCodeCount, 0);
    std::vector<uint8_t> down = std::vector<uint8_t>(kKeyCodeCount, 0);
    std::vector<uint8_t> up = std::vector<uint8_t>(kKeyCodeCount, 0);
    // Events wait here until the next update; the getters never look at them.
    std::vector<Event> pending;

    Vector2 mousePosition;
    Vector2 mouseDelta;
    Vector2 lastMousePosition;
    Vector2 scrollDelta;
    float scrollAccum = 0.0f;
    bool mousePositionKnown = false;

    // Indexed by controller number, which starts at 1, hence the extra element.
    std::array<Vector2, kMaxJoysticks + 1> sticks{};

    std::vector<float> axisValue = std::vector<float>(axisDefs().size(), 0.0f);
    std::vector<float> axisRaw = std::vector<float>(axisDefs().size(), 0.0f);
    // Raw values of the update before, kept so that getButtonDown and getButtonUp can detect a
    // change.
    std::vector<float> axisRawPrevious = std::vector<float>(axisDefs().size(), 0.0f);

    // Touches fed by events, carried over from frame to frame. The list called touches below is
    // rebuilt from these and the mouse on every update, and is the one callers see.
    std::vector<TouchState> realTouches;
    uint64_t touchOrder = 0;
    std::vector<Touch> touches;
    // Pointer position at the end of the previous update, from which the mouse touch takes its
    // movement.
    Vector2 mouseTouchPrevious;
    float lastDeltaTime = 0.0f;

    float rollDegrees = 0.0f;
    // While set, acceleration() returns this instead of the emulated tilt; the roll itself keeps
    // being stepped underneath.
    std::optional<Vector3> accelerationOverride;

    std::set<std::string, std::less<>> reportedNames;
    std::function<void(KeyCode)> keyCapture;
};

// Built on first use. Its member initialisers call axisDefs(), so the axis table exists before the
// arrays sized from it.
State& state() {
    static State s;
    return s;
}

// Guards every index into held, down and up: code 0 is refused along with anything past the end of
// the arrays.
bool validCode(int c) { return c > 0 && c < kKeyCodeCount; }

// Games ask for the same name every frame, so each name is remembered after its first warning. The
// kind is part of the remembered text, so a key and an axis sharing a wrong name are each
// reported.
void reportUnknownOnce(std::string_view kind, std::string_view name) {
    State& s = state();
    std::string key = std::string(kind) + ":" + std::string(name);
    if (s.reportedNames.count(key)) return;
    s.reportedNames.insert(key);
    Log::warning(std::string(kind) + " is not defined: " + std::string(name));
}

// An unknown name still yields KeyCode::None, so callers need no error path of their own.
KeyCode namedKey(std::string_view name) {
    KeyCode code = keyCodeFromName(name);
    if (code == KeyCode::None) reportUnknownOnce("Input key", name);
    return code;
}

// Returns -1 for an unknown name, which callers must test before indexing. The match is exact,
// including case and spaces.
int axisIndex(std::string_view name) {
    const auto& defs = axisDefs();
    for (size_t i = 0; i < defs.size(); ++i)
        if (name == defs[i].name) return static_cast<int>(i);
    reportUnknownOnce("Input axis", name);
    return -1;
}

// Sets an edge flag only on a real change, so repeated press events from a held key do not raise
// down again. A press and release within one update leave down and up both set with held clear, so
// a very quick tap is still seen by getKeyDown.
void setHeld(int code, bool held) {
    State& s = state();
    if (!validCode(code)) return;
    bool was = s.held[code] != 0;
    if (held == was) return;
    s.held[code] = held ? 1 : 0;
    if (held)
        s.down[code] = 1;
    else
        s.up[code] = 1;
}

// "joystick button M" is held while any controller holds button M.
void refreshAnyJoystick(int button) {
    // Recomputed from all controllers instead of copied from the last event: if two pads hold
    // button 3 and one lets go, the shared code stays held. The pad's own code must therefore be
    // updated before this is called.
    State& s = state();
    bool any = false;
    for (int pad = 1; pad <= kMaxJoysticks; ++pad)
        any = any || s.held[static_cast<int>(joystickButton(pad, button))] != 0;
    setHeld(static_cast<int>(joystickButton(0, button)), any);
}

bool held(KeyCode k) { return state().held[static_cast<int>(k)] != 0; }

// Gives -1, 0 or 1. The breaks stop A and the left arrow together from counting twice, and
// opposite directions cancel to 0.
float keysRaw(const AxisDef& def) {
    float v = 0.0f;
    for (KeyCode k : def.positive)
        if (held(k)) { v += 1.0f; break; }
    for (KeyCode k : def.negative)
        if (held(k)) { v -= 1.0f; break; }
    return v;
}

// Picks the deflection furthest from centre over all controllers, sign kept: with pads at 0.4 and
// -0.7 the result is -0.7. On a tie the lower controller number wins, and 0 comes back when every
// pad is inside the dead zone.
float stickValue(int stick) {
    State& s = state();
    float best = 0.0f;
    for (int pad = 1; pad <= kMaxJoysticks; ++pad) {
        float v = stick == 0 ? s.sticks[pad].x : s.sticks[pad].y;
        // The d-pad counts as a fully pushed stick.
        if (stick == 0) {
            if (held(joystickButton(pad, kDpadLeft))) v = -1.0f;
            if (held(joystickButton(pad, kDpadRight))) v = 1.0f;
        } else {
            if (held(joystickButton(pad, kDpadDown))) v = -1.0f;
            if (held(joystickButton(pad, kDpadUp))) v = 1.0f;
        }
        if (std::fabs(v) < kStickDeadZone) continue;
        if (std::fabs(v) > std::fabs(best)) best = v;
    }
    return best;
}

// Folds one event into the finger's record. Several events may arrive in one update, so movement
// accumulates and the phase keeps what matters most to a reader that sees only the final state.
void applyTouchEvent(const Event& e) {
    State& s = state();
    auto it = std::find_if(s.realTouches.begin(), s.realTouches.end(),
                           [&](const TouchState& t) { return t.touch.fingerId == e.code; });
    if (e.phase == TouchPhase::Began) {
        // A finger already on record is restarted in place and keeps its landing order, so there
        // is never a second entry with the same id.
        if (it == s.realTouches.end()) {
            s.realTouches.push_back({});
            it = s.realTouches.end() - 1;
            it->order = s.touchOrder++;
        }
        it->touch = Touch{e.code, e.value, {}, 0.0f, 1, TouchPhase::Began};
        return;
    }
    if (it == s.realTouches.end()) return;  // moves and ends of a touch we never saw begin
    Touch& t = it->touch;
    // Must run before the position is overwritten. Moves from 10 to 14 and then to 20 within one
    // update add up to a delta of 10.
    t.deltaPosition = t.deltaPosition + (e.value - t.position);
    t.position = e.value;
    if (e.phase == TouchPhase::Moved) {
        // Only a resting touch becomes Moved. One that began in this same update stays Began, so
        // the reader does not miss its start.
        if (t.phase == TouchPhase::Stationary) t.phase = TouchPhase::Moved;
    } else {
        // An end or cancel overrides even Began: a tap that starts and finishes within one update
        // is seen once, as Ended.
        t.phase = e.phase;
    }
}

void push(const Event& e) { state().pending.push_back(e); }

}  // namespace

bool Input::getKey(KeyCode key) { int c = static_cast<int>(key); return validCode(c) && state().held[c]; }
bool Input::getKeyDown(KeyCode key) { int c = static_cast<int>(key); return validCode(c) && state().down[c]; }
bool Input::getKeyUp(KeyCode key) { int c = static_cast<int>(key); return validCode(c) && state().up[c]; }
bool Input::getKey(std::string_view name) { return getKey(namedKey(name)); }
bool Input::getKeyDown(std::string_view name) { return getKeyDown(namedKey(name)); }
bool Input::getKeyUp(std::string_view name) { return getKeyUp(namedKey(name)); }

bool Input::anyKey() {
    const auto& h = state().held;
    return std::any_of(h.begin(), h.end(), [](uint8_t v) { return v != 0; });
}
bool Input::anyKeyDown() {
    const auto& d = state().down;
    return std::any_of(d.begin(), d.end(), [](uint8_t v) { return v != 0; });
}

float Input::getAxis(std::string_view axis) {
    int i = axisIndex(axis);
    return i < 0 ? 0.0f : state().axisValue[i];
}
float Input::getAxisRaw(std::string_view axis) {
    int i = axisIndex(axis);
    return i < 0 ? 0.0f : state().axisRaw[i];
}
bool Input::getButton(std::string_view axis) {
    int i = axisIndex(axis);
    return i >= 0 && state().axisRaw[i] != 0.0f;
}
// Compares the raw values of two successive updates, so a change between two non-zero values, such
// as -1 to 1, is not a new press.
bool Input::getButtonDown(std::string_view axis) {
    int i = axisIndex(axis);
    return i >= 0 && state().axisRaw[i] != 0.0f && state().axisRawPrevious[i] == 0.0f;
}
bool Input::getButtonUp(std::string_view axis) {
    int i = axisIndex(axis);
    return i >= 0 && state().axisRaw[i] == 0.0f && state().axisRawPrevious[i] != 0.0f;
}

// Relies on the mouse button codes following Mouse0 without gaps; validMouseButton must have
// accepted the number first.
static KeyCode mouseCode(int button) {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button);
}
static bool validMouseButton(int button) { return button >= 0 && button <= 6; }

bool Input::getMouseButton(int button) { return validMouseButton(button) && getKey(mouseCode(button)); }
bool Input::getMouseButtonDown(int button) { return validMouseButton(button) && getKeyDown(mouseCode(button)); }
bool Input::getMouseButtonUp(int button) { return validMouseButton(button) && getKeyUp(mouseCode(button)); }
Vector3 Input::mousePosition() { return Vector3(state().mousePosition.x, state().mousePosition.y, 0.0f); }
Vector2 Input::mouseScrollDelta() { return state().scrollDelta; }

int Input::touchCount() { return static_cast<int>(state().touches.size()); }
Touch Input::getTouch(int index) {
    const auto& t = state().touches;
    if (index < 0 || index >= static_cast<int>(t.size())) return Touch{};
    return t[index];
}
// The reference stays valid, but the next update rebuilds the contents; copy the list to keep it
// longer.
const std::vector<Touch>& Input::touches() { return state().touches; }

Vector3 Input::acceleration() {
    State& s = state();
    if (s.accelerationOverride) return *s.accelerationOverride;
    // The result keeps length 1 at any roll: x takes sin(roll), and y and z share cos(roll). At a
    // full 35 degrees it is about (0.574, -0.527, -0.627).
    float roll = s.rollDegrees * mathf::Deg2Rad;
    float pitch = kRestPitchDegrees * mathf::Deg2Rad;
    // Gravity seen by a device pitched towards the player and rolled about its long axis.
    return Vector3(std::sin(roll), -std::sin(pitch) * std::cos(roll), -std::cos(pitch) * std::cos(roll));
}
void Input::setAccelerationOverride(std::optional<Vector3> value) { state().accelerationOverride = value; }

void Input::injectKeyDown(KeyCode key) { push(Event{EventType::Key, static_cast<int>(key), 0, true}); }
void Input::injectKeyUp(KeyCode key) { push(Event{EventType::Key, static_cast<int>(key), 0, false}); }
void Input::injectKeyDown(std::string_view name) { injectKeyDown(namedKey(name)); }
void Input::injectKeyUp(std::string_view name) { injectKeyUp(namedKey(name)); }
void Input::injectJoystickButton(int joystick, int button, bool down) {
    // Checked here because update uses the controller number directly as an index into sticks.
    if (joystick < 1 || joystick > kMaxJoysticks || button < 0 || button >= kJoystickButtons) return;
    push(Event{EventType::JoystickButton, joystick, button, down});
}
void Input::injectJoystickAxes(int joystick, Vector2 leftStick) {
    if (joystick < 1 || joystick > kMaxJoysticks) return;
    push(Event{EventType::JoystickAxes, joystick, 0, false, leftStick});
}
void Input::injectJoystickRemoved(int joystick) {
    if (joystick < 1 || joystick > kMaxJoysticks) return;
    push(Event{EventType::JoystickRemoved, joystick});
}
void Input::injectMousePosition(Vector2 pixelsYUp) { push(Event{EventType::MousePosition, 0, 0, false, pixelsYUp}); }
void Input::injectMouseButton(int button, bool down) {
    if (!validMouseButton(button)) return;
    push(Event{EventType::MouseButton, button, 0, down});
}
void Input::injectMouseScroll(float notches) { push(Event{EventType::Scroll, 0, 0, false, Vector2(0.0f, notches)}); }
void Input::injectTouch(int fingerId, Vector2 position, TouchPhase phase) {
    push(Event{EventType::Touch, fingerId, 0, false, position, phase});
}
void Input::injectTouchBegan(int fingerId, Vector2 position) { injectTouch(fingerId, position, TouchPhase::Began); }
void Input::injectTouchMoved(int fingerId, Vector2 position) { injectTouch(fingerId, position, TouchPhase::Moved); }
void Input::injectTouchEnded(int fingerId, Vector2 position) { injectTouch(fingerId, position, TouchPhase::Ended); }

// Queues releases instead of clearing the state, so the game sees ordinary up edges and Canceled
// touches at the next update. The stick events carry a zero value, which centres every controller.
void Input::releaseAll() {
    State& s = state();
    for (int c = 1; c < kKeyCodeCount; ++c)
        if (s.held[c]) push(Event{EventType::Key, c, 0, false});
    for (int pad = 1; pad <= kMaxJoysticks; ++pad) push(Event{EventType::JoystickAxes, pad});
    for (const auto& t : s.realTouches)
        push(Event{EventType::Touch, t.touch.fingerId, 0, false, t.touch.position, TouchPhase::Canceled});
}

void Input::update(float dt) {
    State& s = state();
    // Edges belong to one update only, so they are cleared before the new events can set them.
    std::fill(s.down.begin(), s.down.end(), 0);
    std::fill(s.up.begin(), s.up.end(), 0);
    s.lastDeltaTime = dt;

    // Touches that ended last frame are gone; the rest rest until an event moves them.
    std::erase_if(s.realTouches, [](const TouchState& t) {
        return t.touch.phase == TouchPhase::Ended || t.touch.phase == TouchPhase::Canceled;
    });
    for (auto& t : s.realTouches) {
        t.touch.phase = TouchPhase::Stationary;
        t.touch.deltaPosition = Vector2();
    }

    Vector2 mouseBefore = s.mousePosition;
    s.scrollAccum = 0.0f;
    std::vector<Event> events;
    // Taking the queue out first means that anything injected by a key capture callback below
    // waits for the next update.
    events.swap(s.pending);
    std::vector<KeyCode> captured;
    for (const Event& e : events) {
        switch (e.type) {
            case EventType::Key:
                // Only presses are diverted. The release of a key that was already down when the
                // capture began goes on to setHeld, and the release of a captured press changes
                // nothing there, as that key was never held.
                if (e.down && s.keyCapture && e.code < static_cast<int>(KeyCode::JoystickButton0)) {
                    captured.push_back(static_cast<KeyCode>(e.code));
                } else if (e.code >= static_cast<int>(KeyCode::JoystickButton0)) {
                    int offset = e.code - static_cast<int>(KeyCode::JoystickButton0);
                    setHeld(e.code, e.down);
                    // Controller codes lie in blocks of kJoystickButtons, the first block being
                    // the shared "any controller" codes. Past that block, the remainder is the
                    // button number whose shared code has to follow.
                    if (offset >= kJoystickButtons) refreshAnyJoystick(offset % kJoystickButtons);
                } else {
                    setHeld(e.code, e.down);
                }
                break;
            case EventType::JoystickButton:
                setHeld(static_cast<int>(joystickButton(e.code, e.index)), e.down);
                refreshAnyJoystick(e.index);
                break;
            case EventType::JoystickAxes:
                s.sticks[e.code] = e.value;
                break;
            case EventType::JoystickRemoved:
                s.sticks[e.code] = Vector2();
                for (int b = 0; b < kJoystickButtons; ++b) {
                    // Released button by button through setHeld, so that the game gets up edges,
                    // and before the refresh, which reads this pad's state.
                    setHeld(static_cast<int>(joystickButton(e.code, b)), false);
                    refreshAnyJoystick(b);
                }
                break;
            case EventType::MousePosition:
                s.mousePosition = e.value;
                // Later reports in the same update still count as movement from this first one.
                if (!s.mousePositionKnown) mouseBefore = e.value;  // no jump on the first report
                s.mousePositionKnown = true;
                break;
            case EventType::MouseButton:
                setHeld(static_cast<int>(mouseCode(e.code)), e.down);
                break;
            case EventType::Scroll:
                s.scrollAccum += e.value.y;
                break;
            case EventType::Touch:
                applyTouchEvent(e);
                break;
        }
    }
    // Called after the events are applied: a capture may end itself (or start another).
    if (!captured.empty()) {
        // A copy, because the callback may call setKeyCapture and so replace the function that is
        // running. All keys captured in this update go to the same callback.
        const std::function<void(KeyCode)> capture = s.keyCapture;
        for (KeyCode key : captured) capture(key);
    }
    s.mouseDelta = s.mousePosition - mouseBefore;
    s.scrollDelta = Vector2(0.0f, s.scrollAccum);
    for (auto& t : s.realTouches) t.touch.deltaTime = dt;

    // Axes.
    const auto& defs = axisDefs();
    for (size_t i = 0; i < defs.size(); ++i) {
        const AxisDef& def = defs[i];
        // Saved before the raw value is replaced below; button edges depend on this order.
        s.axisRawPrevious[i] = s.axisRaw[i];
        float raw = 0.0f;
        switch (def.source) {
            case AxisSource::Keys: raw = keysRaw(def); break;
            case AxisSource::MouseX: raw = s.mouseDelta.x * kMouseSensitivity; break;
            case AxisSource::MouseY: raw = s.mouseDelta.y * kMouseSensitivity; break;
            case AxisSource::Scroll: raw = s.scrollAccum * kMouseSensitivity; break;
        }
        float stick = def.stick >= 0 ? stickValue(def.stick) : 0.0f;
        if (def.source != AxisSource::Keys || !def.smoothed) {
            s.axisRaw[i] = raw;
            s.axisValue[i] = raw;
            continue;
        }
        // Keys take precedence, and a stick past its dead zone counts only by its sign, so the raw
        // value of these axes is -1, 0 or 1.
        s.axisRaw[i] = raw != 0.0f ? raw : (stick > 0.0f ? 1.0f : (stick < 0.0f ? -1.0f : 0.0f));
        float value = s.axisValue[i];
        if (raw != 0.0f) {
            if (value * raw < 0.0f) value = 0.0f;  // snap through zero on reversal
            // With dt 0.02 the step is 0.06, so full deflection takes 17 updates. Reversing from
            // 0.5 gives 0 and then -0.06 within the same update.
            value = mathf::moveTowards(value, raw, kSensitivity * dt);
        } else {
            value = mathf::moveTowards(value, 0.0f, kGravity * dt);
        }
        s.axisValue[i] = value;
        // The larger deflection wins: a stick at 0.6 beats a key ramp at 0.3. The value is stored,
        // so after the stick is let go the axis falls back from 0.6 at the normal rate, to 0.54
        // after a 0.02 s step.
        if (std::fabs(stick) > std::fabs(value)) {
            // A stick is analogue already: it reads as it stands, without smoothing.
            s.axisValue[i] = stick;
        }
    }

    // The mouse, while its left button is down, is touch 0.
    s.touches.clear();
    int left = static_cast<int>(KeyCode::Mouse0);
    // The up flag keeps the touch in the list for the update of the release, so that Ended can be
    // reported once.
    if (s.held[left] || s.up[left]) {
        Touch t;
        t.fingerId = 0;
        t.position = s.mousePosition;
        t.deltaTime = dt;
        if (s.down[left]) {
            // Pressed and released within one update gives Ended at once. Released and pressed
            // again gives Began, as the button finishes held.
            t.phase = s.up[left] && !s.held[left] ? TouchPhase::Ended : TouchPhase::Began;
        } else {
            // Left at zero on the first frame, so movement made before the press does not count as
            // dragging.
            t.deltaPosition = s.mousePosition - s.mouseTouchPrevious;
            if (!s.held[left])
                t.phase = TouchPhase::Ended;
            else
                t.phase = t.deltaPosition.sqrMagnitude() > 0.0f ? TouchPhase::Moved : TouchPhase::Stationary;
        }
        s.touches.push_back(t);
    }
    // Recorded with the button up or down, after the touch above has used the old value.
    s.mouseTouchPrevious = s.mousePosition;
    std::vector<const TouchState*> ordered;
    for (const auto& t : s.realTouches) ordered.push_back(&t);
    // Sorted by landing order, so a finger's index shifts only when an earlier touch goes or the
    // mouse touch comes or goes. The pointers hold because realTouches is not changed while they
    // are in use.
    std::sort(ordered.begin(), ordered.end(), [](auto* a, auto* b) { return a->order < b->order; });
    for (auto* t : ordered) s.touches.push_back(t->touch);

    // Emulated tilt.
    float target = 0.0f;
    // Holding both sides cancels to level. From level, full roll takes 0.35 s: at dt 0.02 the
    // angle moves 2 degrees per update.
    if (held(KeyCode::Q) || held(KeyCode::LeftArrow)) target -= kMaxRollDegrees;
    if (held(KeyCode::E) || held(KeyCode::RightArrow)) target += kMaxRollDegrees;
    s.rollDegrees = mathf::moveTowards(s.rollDegrees, target, kRollSpeedDegrees * dt);
}

void Input::setKeyCapture(std::function<void(KeyCode)> capture) { state().keyCapture = std::move(capture); }

// Replaces everything at once, including queued events, the key capture, the acceleration override
// and the list of names already reported, so unknown names are logged afresh.
void Input::resetStatics() { state() = State(); }

}  // namespace engine
