#pragma once
// The device test menu "quib_detect": it times 90 rendered frames of the
// running level (a second after it pops up, at full draw distance) and picks
// the graphics preset from their real duration: under 2 s high, under 3 s
// medium, else low. Each test is armed by the settings menu's "Test device";
// without one the menu only shows its state and its buttons. Its class-wide
// setQuality applies a preset with the menu's material switches.
//
// The first pop-down removes every child of the menu but the last, so
// everything the menu reads and shows again lives in that last child.

#include <string>
#include <vector>

#include "core/quality_presets.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"
#include "engine/ui/ui_progress_bar.h"
#include "engine/ui/ui_widget.h"
#include "menus/quib_menu.h"

class Quib_Detect : public engine::ComponentOf<Quib_Detect, QuibMenu> {
public:
    using TrellSwitch = ::TrellSwitch;
    static constexpr int kFramesTimed = 90;

    // Opens "quib_detect" through the menu manager.
    static void show();
    // Applies a preset (see core/quality_presets.h) with the switches of the
    // menu that popped up last; before any pop-up the material step is
    // skipped (logged once).
    static void setQuality(int level, bool overrideShitShader);
    static void checkAndSetShadows(engine::Component* component, bool shadows) {
        QualityPresets::checkAndSetShadows(component, shadows);
    }

    // The menu that popped up last.
    static engine::Handle<Quib_Detect> self;
    // The live graphics preset: 0 high, 1 medium, 2 low.
    static int qualityLevel;
    // From pop-up to pop-down; the world ticks around the camera meanwhile.
    static bool isActive;

    std::vector<TrellSwitch> materialSwitches;
    engine::Handle<engine::UIProgressBar> mySlider;
    engine::Handle<engine::GameObject> detectingObject;
    engine::Handle<engine::GameObject> detectedObject;
    engine::Handle<engine::GameObject> detectedHi;
    engine::Handle<engine::GameObject> detectedMed;
    engine::Handle<engine::GameObject> detectedLow;
    // False while a test still times frames.
    bool doneMeasure = true;
    int framesCounted = 0;
    // Their summed real (unscaled) frame times, seconds.
    float allDeltas = 0.0f;
    float bgAlpha = 2.0f;
    float bgAlphaSpeed = 0.2f;
    engine::Handle<engine::UIWidget> backgroundScrollyBit;

    // A fresh test for the next pop-up.
    void armTest();

    void safeStart() override {}
    void safeUpdate() override;
    void buttonPressed(const std::string& inString) override;
    void popUp() override;
    void didPopUp() override;
    void popDown(bool forced) override;
    void didPopDown(bool forced) override;

    static void resetStatics();

private:
    void finishTest();
    float timeIPoppedUpAt_ = 0.0f;
    static bool loggedNoMenu_;
};
