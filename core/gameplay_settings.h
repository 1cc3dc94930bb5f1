#pragma once
// The player's gameplay settings: control scheme (tilt or touch), tilt
// steering sensitivity (0 low, 1 medium, 2 high) and graphics quality. They
// live in the preferences store and take effect at once. Single option
// buttons highlight themselves when they hold the live value; the options
// panel colours its own groups of buttons each time it is shown.

#include <optional>
#include <string>
#include <vector>

#include "core/quality_presets.h"
#include "engine/math/color.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_widget.h"

struct OptionColours {
    // The live choice.
    static constexpr engine::Color chosen{1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f};
    static constexpr engine::Color other{1.0f, 1.0f, 1.0f, 1.0f};
};

// A sensitivity button; the class also caches the stored sensitivity that
// tilt steering reads.
class SetSensitivity : public engine::ComponentOf<SetSensitivity> {
public:
    // Reloaded from "SteerSensitivity" (default 1) on the first read after a write.
    static int sensitivity();
    // Stores, writes "SteerSensitivity" and saves at once.
    static void setSensitivity(int value);
    static int _sensitivity;
    static bool sensDirty;

    int mySensitivity = 1;
    engine::Handle<engine::UIWidget> myWidget;

    SetSensitivity();
    void start() override;
    void fixedUpdate() override;
    void onClick() { setSensitivity(mySensitivity); }

    static void resetStatics() {
        _sensitivity = 0;
        sensDirty = true;
    }
};

// A control-scheme button: true tilt, false touch.
class SetAccelerometer : public engine::ComponentOf<SetAccelerometer> {
public:
    bool setAccelerometer = true;
    engine::Handle<engine::UIWidget> myWidget;

    SetAccelerometer();
    void start() override;
    void fixedUpdate() override;
    void onClick();
};

// The options panel: graphics, controls and sensitivity in button groups.
class SettingsGameplay : public engine::ComponentOf<SettingsGameplay> {
public:
    engine::Handle<engine::UIButton> touchBtn;
    engine::Handle<engine::UIButton> tiltBtn;
    // Entry i stands for quality level i; the buttons are named "0", "1", "2".
    std::vector<engine::Handle<engine::UIButton>> graphBtn;
    // Entry i stands for sensitivity i, named the same way.
    std::vector<engine::Handle<engine::UIButton>> sensBtn;
    engine::Handle<ShaderUpdaterSettings> shaderUpdaterSettings;

    SettingsGameplay();
    void onEnable() override;

    void OnPressAccelerometer();
    void OnPressTouch();
    // The pressed button's object name is the level or sensitivity.
    void OnPressGraphic(engine::GameObject* button);
    void OnPressSens(engine::GameObject* button);

    // A whole number 0..n from a button's name, or nothing.
    static std::optional<int> valueOf(const engine::GameObject* button);

private:
    void colourGraphics();
    void colourControls();
    void colourSensitivity();
    void chooseScheme(bool tilt);
};
