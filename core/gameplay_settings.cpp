/*
 * Carries out changes to control scheme, tilt sensitivity and graphics quality, and shows the live
 * choice in colour. A press reaches its handler as a named message; the handler changes the stored
 * or live value first and the colours are then read back from it. Single option buttons compare
 * themselves with the live value at every physics step, while the options panel repaints a group
 * when it is enabled and after a press in that group.
 */
#include "core/gameplay_settings.h"

#include <charconv>

#include "core/rooter.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/scene/transform.h"
#include "vehicles/car_main.h"

int SetSensitivity::_sensitivity = 0;
// Starts stale, so the first read loads the stored value rather than the 0 above.
bool SetSensitivity::sensDirty = true;

namespace {

void paint(engine::UIWidget* widget, bool chosen) {
    if (widget) widget->setColor(chosen ? OptionColours::chosen : OptionColours::other);
}

void paint(engine::UIButton* button, bool chosen) {
    if (!button) return;
    // The button's default colour and the widget's colour are set together so that the two agree.
    button->setDefaultColor(chosen ? OptionColours::chosen : OptionColours::other);
    paint(button->getComponent<engine::UIWidget>(), chosen);
}

// Highlights entry `chosen` of a button group; a value no entry stands for
// is logged and highlights none.
void paintGroup(const std::vector<engine::Handle<engine::UIButton>>& group, int chosen, const char* what) {
    const bool inRange = chosen >= 0 && chosen < static_cast<int>(group.size());
    if (!inRange)
        engine::Log::warning(std::string("Stored ") + what + " " + std::to_string(chosen) +
                             " has no option button; none highlighted");
    // Every entry is painted, not just the chosen one, which clears the previous highlight.
    for (size_t i = 0; i < group.size(); ++i) paint(group[i].get(), inRange && static_cast<int>(i) == chosen);
}

// Runs at each physics step of the single buttons, so a scale set on them elsewhere lasts until
// the next step at most.
void resetOption(engine::Component& option) { option.transform()->setLocalScale(engine::Vector3::one); }

}  // namespace

// --- sensitivity -------------------------------------------------------------------

int SetSensitivity::sensitivity() {
    if (sensDirty) {
        sensDirty = false;
        _sensitivity = engine::PlayerPrefs::getInt("SteerSensitivity", 1);
    }
    return _sensitivity;
}

void SetSensitivity::setSensitivity(int value) {
    // Marked stale although the value is at hand: the next sensitivity() takes it from the store,
    // which setInt below has updated by then.
    sensDirty = true;
    _sensitivity = value;
    engine::PlayerPrefs::setInt("SteerSensitivity", value);
    engine::Log::log("setsens");
    engine::PlayerPrefs::save();
}

// The string is the name the message arrives under, so it has to match the sender's spelling, not
// the method's.
SetSensitivity::SetSensitivity() { onMessage("onClick", &SetSensitivity::onClick); }
void SetSensitivity::start() { myWidget = getComponent<engine::UIWidget>(); }
void SetSensitivity::fixedUpdate() {
    resetOption(*this);
    paint(myWidget.get(), mySensitivity == sensitivity());
}

// --- control scheme ------------------------------------------------------------------

SetAccelerometer::SetAccelerometer() { onMessage("onClick", &SetAccelerometer::onClick); }
void SetAccelerometer::start() { myWidget = getComponent<engine::UIWidget>(); }
void SetAccelerometer::fixedUpdate() {
    resetOption(*this);
    paint(myWidget.get(), setAccelerometer == CarMain::accelerometerControls);
}

void SetAccelerometer::onClick() {
    CarMain::accelerometerControls = setAccelerometer;
    engine::PlayerPrefs::setInt("usingAccelerometer", setAccelerometer ? 1 : 0);
    // Called after the flag has changed, so the new scheme is already in place. Without a Rooter
    // just the flag and the preference change.
    if (Rooter* root = Rooter::Instance.get()) root->UpdateInGameControl();
}

// --- options panel ---------------------------------------------------------------------

SettingsGameplay::SettingsGameplay() {
    onMessage("OnPressAccelerometer", &SettingsGameplay::OnPressAccelerometer);
    onMessage("OnPressTouch", &SettingsGameplay::OnPressTouch);
    // Button targets: the pressed button is the click's sender.
    onMessage("OnPressGraphic", [this](const engine::MessageArg&) {
        engine::UIButton* sender = engine::UIButton::current();
        // With no current button a null goes on, which valueOf turns into no value, so the press
        // does nothing.
        OnPressGraphic(sender ? sender->gameObject() : nullptr);
    });
    onMessage("OnPressSens", [this](const engine::MessageArg&) {
        engine::UIButton* sender = engine::UIButton::current();
        OnPressSens(sender ? sender->gameObject() : nullptr);
    });
}

void SettingsGameplay::onEnable() {
    colourGraphics();
    colourControls();
    colourSensitivity();
}

std::optional<int> SettingsGameplay::valueOf(const engine::GameObject* button) {
    if (!button) return std::nullopt;
    const std::string& name = button->name();
    int value = 0;
    auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), value);
    // The whole name must be the number: "2" gives 2, while "2b" stops before the end and gives
    // nothing. An empty name and a number too large for int are refused as well.
    if (error != std::errc() || end != name.data() + name.size() || name.empty()) {
        engine::Log::warning("Option button \"" + name + "\" is not named by a whole number; ignored");
        return std::nullopt;
    }
    return value;
}

void SettingsGameplay::colourGraphics() { paintGroup(graphBtn, engine::PlayerPrefs::getInt("quality", 0), "quality"); }

void SettingsGameplay::colourControls() {
    const bool tilt = CarMain::accelerometerControls;
    paint(touchBtn.get(), !tilt);
    paint(tiltBtn.get(), tilt);
}

void SettingsGameplay::colourSensitivity() {
    paintGroup(sensBtn, engine::PlayerPrefs::getInt("SteerSensitivity", 1), "sensitivity");
}

void SettingsGameplay::chooseScheme(bool tilt) {
    // Must precede colourControls, which reads this flag to decide which of the two buttons to
    // highlight.
    CarMain::accelerometerControls = tilt;
    engine::PlayerPrefs::setInt("usingAccelerometer", tilt ? 1 : 0);
    colourControls();
    if (Rooter* root = Rooter::Instance.get()) root->UpdateInGameControl();
}

void SettingsGameplay::OnPressAccelerometer() { chooseScheme(true); }
void SettingsGameplay::OnPressTouch() { chooseScheme(false); }

void SettingsGameplay::OnPressGraphic(engine::GameObject* button) {
    const std::optional<int> level = valueOf(button);
    if (!level) return;
    if (ShaderUpdaterSettings* presets = shaderUpdaterSettings.get())
        presets->setQuality(*level, false);
    else
        engine::Log::warning("Options panel has no preset component; quality not changed");
    // Colours by the stored quality, not by the button pressed, so when no preset component is
    // there the old highlight stays.
    colourGraphics();
}

void SettingsGameplay::OnPressSens(engine::GameObject* button) {
    const std::optional<int> value = valueOf(button);
    if (!value) return;
    // Writes the store before colourSensitivity reads it; the other way round the old button would
    // stay highlighted.
    SetSensitivity::setSensitivity(*value);
    colourSensitivity();
}
