/*
 * Turns a quality level into engine, camera, scene and material settings, read from one table row
 * per level. apply() does the work and records the level both live and in the preferences;
 * applyStored() feeds the saved value back through it after a range check. The SetQuality buttons
 * hand a click to Quib_Detect and poll its live level to colour themselves.
 */
#include "core/quality_presets.h"

#include "core/gameplay_settings.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/render_settings.h"
#include "engine/scene/application.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "menus/quib_detect.h"
#include "races/race_selector_manager.h"
#include "vehicles/cam_effects.h"

namespace {

// far clip, engine level, texture limit, race scenery, fps, vsync, hi scripts, shadows, cheap shader
constexpr QualityPresets::Preset kPresets[] = {
    {600.0f, 0, 0, true, 60, 0, true, true, false},
    {400.0f, 1, 1, true, 60, 0, false, true, false},
    {228.0f, 2, 1, false, 45, 2, false, false, true},
};

// An empty shader name keeps the material's current shader, but the render queue is set either
// way.
void switchMaterial(const engine::MaterialPtr& material, const std::string& shader, int renderQ) {
    if (!material) return;
    if (!shader.empty()) material->setShader(shader);
    material->setRenderQueue(renderQ);
}

}  // namespace

const QualityPresets::Preset& QualityPresets::preset(int level) { return kPresets[normalise(level)]; }

void QualityPresets::apply(int level, bool overrideShitShader, const std::vector<TrellSwitch>* switches) {
    // The normalised level is used from here on: apply(7) reads row 2 and also stores 2, which
    // applyStored() will accept later.
    const int live = normalise(level);
    const Preset& p = kPresets[live];
    // Camera, scenery and effects may be absent; their step is then skipped and the rest still
    // applies. Objects that appear later are not caught up until another call.
    if (engine::Camera* camera = CamEffects::currentCamera.get()) camera->farClipPlane = p.farClip;
    engine::QualitySettings::setQualityLevel(p.engineLevel, true);
    engine::QualitySettings::setMasterTextureLimit(p.textureLimit);
    if (RaceSelectorManager* races = RaceSelectorManager::self.get())
        if (engine::GameObject* scenery = races->dynStuff.get()) scenery->setActive(p.raceScenery);
    engine::Application::setTargetFrameRate(p.frameRate);
    engine::QualitySettings::setVSyncCount(p.vSyncCount);
    Quib_Detect::qualityLevel = live;
    engine::PlayerPrefs::setInt("quality", live);
    engine::PlayerPrefs::save();

    if (CamEffects* effects = CamEffects::self.get()) {
        for (const auto& script : effects->hiQualityScripts)
            if (engine::Component* c = script.get()) c->setEnabled(p.hiQualityScripts);
        // These two lists are switched on at every level, so a change of preset only turns the
        // high list on or off.
        for (const auto* list : {&effects->medQualityScripts, &effects->lowQualityScripts})
            for (const auto& script : *list)
                if (engine::Component* c = script.get()) c->setEnabled(true);
        for (const auto* list : {&effects->hiQualityScripts, &effects->medQualityScripts, &effects->lowQualityScripts})
            for (const auto& script : *list) checkAndSetShadows(script.get(), p.shadows);
    }

    if (!switches) return;
    for (const TrellSwitch& s : *switches) {
        // The cheap shader needs both the low preset and no override. Level 2 with the override
        // set keeps the good shader, while the other low settings still apply.
        const std::string& shader = p.cheapShader && !overrideShitShader ? s.shitShader : s.goodShader;
        switchMaterial(s.sourceMaterial, shader, s.renderQ);
        for (const auto& extra : s.additionalMaterials) switchMaterial(extra, shader, s.renderQ);
    }
}

void QualityPresets::applyStored(const std::vector<TrellSwitch>* switches) {
    if (!engine::PlayerPrefs::hasKey("quality")) return;
    const int stored = engine::PlayerPrefs::getInt("quality", 0);
    // Checked here because apply() would turn a stored 5 into 2 and save that over it.
    if (stored < 0 || stored > 2) {
        engine::Log::warning("Stored quality " + std::to_string(stored) + " is outside 0 to 2; not applied");
        return;
    }
    apply(stored, false, switches);
}

void QualityPresets::checkAndSetShadows(engine::Component* component, bool shadows) {
    // The cast gives null for a null component as well as for one that is not a light, so empty
    // slots in the script lists need no check by the caller.
    if (auto* light = dynamic_cast<engine::Light*>(component))
        light->shadows = shadows ? engine::LightShadows::Hard : engine::LightShadows::None;
}

SetQuality::SetQuality() { onMessage("onClick", &SetQuality::onClick); }

void SetQuality::start() { myWidget = getComponent<engine::UIWidget>(); }

void SetQuality::fixedUpdate() {
    // A scale set elsewhere lasts only until the next fixed step.
    transform()->setLocalScale(engine::Vector3::one);
    // Compared on each fixed step, so the button follows a level change made elsewhere without
    // being notified.
    if (engine::UIWidget* w = myWidget.get())
        w->setColor(qualityLevel == Quib_Detect::qualityLevel ? OptionColours::chosen : OptionColours::other);
}

void SetQuality::onClick() { Quib_Detect::setQuality(qualityLevel, false); }
