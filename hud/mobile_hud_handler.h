#pragma once
// The in-game HUD's buttons and read-outs. Every one is a mobileHUD_handler
// whose curButton says what it is:
//   driving keys   forward, backward, left, right, handbrake, handbrake_tilt:
//                  sent to the player's car layer and bike layer (setKey)
//   actions        reset, camera, exit, changecontrols (the pause toggle),
//                  nos, retry, options
//   read-outs      speedometer (label), healthbar (progress bar), debugBar,
//                  debugLarge (labels)
// The steering keys, the touch handbrake and the small brake and boost only
// show with touch controls, the tilt handbrake only with tilt. A hidden
// button does not run, so it only comes back through refresh(), which the
// screen manager calls whenever the HUD is shown and the root calls when the
// control scheme changes. Large brake and boost buttons (largeButton) are
// never hidden by the scheme and also read game pads 1 to 4: button 0
// brakes, 1 boosts, 2 boosts with the automatic boost.
//
// NosButton: a boost button whose ring and number follow the tank in thirds
// during a race. Speedometer: forward speed as text and an easing dial.

#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/messages.h"

namespace engine {
class UILabel;
class UISprite;
}  // namespace engine

class mobileHUD_handler : public engine::ComponentOf<mobileHUD_handler> {
public:
    enum class hudButtons {
        forward = 0,
        backward = 1,
        left = 2,
        right = 3,
        handbrake = 4,
        handbrake_tilt = 5,
        reset = 6,
        camera = 7,
        speedometer = 8,
        exit = 9,
        healthbar = 10,
        debugBar = 11,
        debugLarge = 12,
        changecontrols = 13,
        nos = 14,
        retry = 15,
        options = 16,
    };

    hudButtons curButton = hudButtons::forward;
    bool largeButton = false;

    // Every handler that has started, in start order; entries of destroyed
    // HUDs stay until the next refresh.
    static std::vector<engine::Handle<mobileHUD_handler>> currentList;
    // The restore button was pressed: the stunt detectors read it once and
    // clear it, so the jump of a restore is not scored.
    static bool pendingRestore;

    // Brings every button's visibility and read-out in line with the control
    // scheme, with every key released: last to first, dropping dead entries.
    static void refresh();

    mobileHUD_handler();
    // The widget's press (true) and release (false).
    void OnPress(bool state);
    void changeState(bool state);

    // Whether the scheme shows this button (touch true / tilt false).
    bool shownFor(bool tilt) const;

    void start() override;
    void update() override;

    static void resetStatics();

private:
    void handlePress(const engine::MessageArg& arg);
    void perFrame();
    void readPads();
    void pauseToggle();
    engine::UILabel* label();
    engine::Handle<engine::UILabel> myUILabel;
};

class NosButton : public engine::ComponentOf<NosButton> {
public:
    // Sprite names per index 0..3; the button can boost from index 1 up.
    std::vector<std::string> ringStrings, numberStrings;
    engine::Handle<engine::UISprite> ringSprite, numberSprite;
    bool canBoost = true;

    // The look's index for a tank of `fuel` (0..1): its whole thirds, at most 3.
    static int indexFor(float fuel);

    NosButton();
    void update() override;
    void OnClick();
};

class Speedometer : public engine::ComponentOf<Speedometer> {
public:
    engine::Handle<engine::UILabel> myLabel;
    engine::Handle<engine::UISprite> rotateyWidget;  // the dial, drawn by its fill amount
    float minVal = 0.18f, maxVal = 0.9f;
    float speedReference = 54.0f;   // m/s that fills the dial before clamping
    float speedometerSpeed = 0.8f;  // easing per second

    // "12 km/h" for 12.5 km/h, "14 km/h" for 13.5: the nearest whole number, halves to even.
    static std::string speedText(float kmh);

    void update() override;
};
