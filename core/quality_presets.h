#pragma once
// The three graphics presets (0 high, 1 medium, 2 low) and the components
// that apply them: the device test menu (Quib_Detect, menus/), the options
// panel's ShaderUpdaterSettings and the single option button SetQuality.
//
// A preset sets, in this order: the game camera's far clip, the engine's
// quality level, the master texture limit, the dynamic race scenery, the
// frame rate and vsync, the live level (stored as "quality" and saved), the
// camera's effect scripts and the shadows of the lights among them, and the
// shader and render queue of each listed material. Any level other than 0 or
// 1 is the low preset and is stored as 2.

#include <string>
#include <vector>

#include "engine/render/material.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/ui/ui_widget.h"

// One material (and those switched with it) and its shader for the presets.
struct TrellSwitch {
    engine::MaterialPtr sourceMaterial;
    std::vector<engine::MaterialPtr> additionalMaterials;
    // High and medium presets; empty leaves the shader as it is.
    std::string goodShader;
    // The low preset's cheaper shader.
    std::string shitShader;
    int renderQ = 2000;
};

class QualityPresets {
public:
    struct Preset {
        float farClip;
        int engineLevel;
        int textureLimit;
        bool raceScenery;
        int frameRate;
        int vSyncCount;
        bool hiQualityScripts;
        bool shadows;
        bool cheapShader;
    };
    // 0 high, 1 medium, 2 low.
    static const Preset& preset(int level);
    // 0 and 1 stay; everything else is the low preset, 2.
    static int normalise(int level) { return level == 0 || level == 1 ? level : 2; }

    // Applies the preset; null switches skip the material step.
    static void apply(int level, bool overrideShitShader, const std::vector<TrellSwitch>* switches);
    // The stored "quality", when there is one (the city calls it when it has
    // loaded: the choice is otherwise only highlighted, never applied). A
    // stored value outside 0 to 2 is logged and left alone.
    static void applyStored(const std::vector<TrellSwitch>* switches);
    // Shadows of a light: hard (true) or none; other components are left alone.
    static void checkAndSetShadows(engine::Component* component, bool shadows);
};

// The options panel's preset component, with its own list of materials.
class ShaderUpdaterSettings : public engine::ComponentOf<ShaderUpdaterSettings> {
public:
    using TrellSwitch = ::TrellSwitch;
    std::vector<TrellSwitch> materialSwitches;

    void setQuality(int level, bool overrideShitShader) {
        QualityPresets::apply(level, overrideShitShader, &materialSwitches);
    }
    static void checkAndSetShadows(engine::Component* component, bool shadows) {
        QualityPresets::checkAndSetShadows(component, shadows);
    }
};

// An option button standing for one preset: yellow while it is the live one.
class SetQuality : public engine::ComponentOf<SetQuality> {
public:
    int qualityLevel = 0;
    engine::Handle<engine::UIWidget> myWidget;

    SetQuality();
    void start() override;
    void fixedUpdate() override;
    void onClick();
};
