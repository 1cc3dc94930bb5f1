// The three graphics presets: what each sets, in the engine, on the game
// camera and its effect scripts, on the race scenery and on the listed
// materials; and the option widgets that choose them.

#include <gtest/gtest.h>

#include "core/gameplay_settings.h"
#include "core/quality_presets.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/render_settings.h"
#include "engine/render/shader.h"
#include "engine/scene/application.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_texture.h"
#include "races/race_selector_manager.h"
#include "tests/core/core_fixture.h"

namespace {

using engine::GameObject;
using engine::Light;
using engine::LightShadows;

class QualityPresetsTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        GameObject* eye = GameObject::create("Main Camera");
        camera = eye->addComponent<engine::Camera>();
        effects = eye->addComponent<CamEffects>();
        hiLight = GameObject::create("hi_light")->addComponent<Light>();
        medLight = GameObject::create("med_light")->addComponent<Light>();
        lowScript = GameObject::create("low_script")->addComponent<engine::Camera>();
        effects->hiQualityScripts = {hiLight};
        effects->medQualityScripts = {medLight};
        effects->lowQualityScripts = {lowScript};
        races = GameObject::create("races")->addComponent<RaceSelectorManager>();
        races->dynStuff = GameObject::create("race_scenery");
        for (auto* m : {&source, &extra, &orphan}) {
            *m = std::make_shared<engine::Material>("Transparent");
            (*m)->setRenderQueue(3000);
        }
        switches = {{source, {extra}, "Diffuse", "Unlit/Texture", 2000}, {nullptr, {orphan}, "Diffuse", "Unlit/Texture", 2000}};
        frame();  // the effects component starts
    }

    engine::Camera* camera = nullptr;
    CamEffects* effects = nullptr;
    Light* hiLight = nullptr;
    Light* medLight = nullptr;
    engine::Camera* lowScript = nullptr;
    RaceSelectorManager* races = nullptr;
    engine::MaterialPtr source, extra, orphan;
    std::vector<TrellSwitch> switches;
};

TEST_F(QualityPresetsTest, EachPresetSetsItsRowOfTheTableInTheEngineTheCameraTheSceneryAndTheMaterials) {
    struct Row {
        int level;
        bool override;
        float farClip;
        int engineLevel, textureLimit;
        bool scenery;
        int fps, vSync, stored;
        bool hiScripts;
        LightShadows shadows;
        const char* shader;
    } rows[] = {
        {0, false, 600, 0, 0, true, 60, 0, 0, true, LightShadows::Hard, "Diffuse"},
        {1, false, 400, 1, 1, true, 60, 0, 1, false, LightShadows::Hard, "Diffuse"},
        {2, false, 228, 2, 1, false, 45, 2, 2, false, LightShadows::None, "Unlit/Texture"},
        {7, false, 228, 2, 1, false, 45, 2, 2, false, LightShadows::None, "Unlit/Texture"},
        {2, true, 228, 2, 1, false, 45, 2, 2, false, LightShadows::None, "Diffuse"},
        {-1, false, 228, 2, 1, false, 45, 2, 2, false, LightShadows::None, "Unlit/Texture"},
    };
    engine::QualitySettings::setNames({"High", "Medium", "Low"});
    for (const Row& r : rows) {
        const std::string what = std::to_string(r.level) + (r.override ? " overriding" : "");
        medLight->setEnabled(false);
        lowScript->setEnabled(false);
        QualityPresets::apply(r.level, r.override, &switches);
        EXPECT_FLOAT_EQ(camera->farClipPlane, r.farClip) << what;
        EXPECT_EQ(engine::QualitySettings::getQualityLevel(), r.engineLevel) << what;
        EXPECT_EQ(engine::QualitySettings::masterTextureLimit(), r.textureLimit) << what;
        EXPECT_EQ(races->dynStuff->activeSelf(), r.scenery) << what;
        EXPECT_EQ(engine::Application::targetFrameRate(), r.fps) << what;
        EXPECT_EQ(engine::QualitySettings::vSyncCount(), r.vSync) << what;
        EXPECT_EQ(Quib_Detect::qualityLevel, r.stored) << what;
        EXPECT_EQ(engine::PlayerPrefs::getInt("quality", -1), r.stored) << what;
        EXPECT_EQ(hiLight->enabled(), r.hiScripts) << what;
        EXPECT_TRUE(medLight->enabled()) << what;
        EXPECT_TRUE(lowScript->enabled()) << what;
        for (Light* l : {hiLight, medLight}) EXPECT_EQ(l->shadows, r.shadows) << what;
        // A switch without a source material still switches the rest.
        for (const auto& m : {source, extra, orphan}) {
            EXPECT_EQ(m->requestedShaderName(), r.shader) << what;
            EXPECT_EQ(m->renderQueue(), 2000) << what;
        }
    }
    // Saved with every preset: a fresh read of the file has it.
    engine::PlayerPrefs::close();
    engine::PlayerPrefs::open(testPrefsPath());
    EXPECT_EQ(engine::PlayerPrefs::getInt("quality", -1), 2);
}

TEST_F(QualityPresetsTest, WithoutAGameCameraOrEffectsOnlyThoseStepsAreSkipped) {
    CamEffects::currentCamera.reset();
    CamEffects::self.reset();
    camera->farClipPlane = 1000;
    hiLight->shadows = LightShadows::Soft;
    QualityPresets::apply(1, false, &switches);
    EXPECT_FLOAT_EQ(camera->farClipPlane, 1000);
    EXPECT_EQ(hiLight->shadows, LightShadows::Soft);
    EXPECT_TRUE(hiLight->enabled());
    EXPECT_EQ(Quib_Detect::qualityLevel, 1);
    EXPECT_EQ(engine::QualitySettings::masterTextureLimit(), 1);
    EXPECT_EQ(source->requestedShaderName(), "Diffuse");

    // Only lights take a shadow setting.
    QualityPresets::checkAndSetShadows(lowScript, true);
    QualityPresets::checkAndSetShadows(nullptr, true);
    QualityPresets::checkAndSetShadows(medLight, true);
    EXPECT_EQ(medLight->shadows, LightShadows::Hard);
}

TEST_F(QualityPresetsTest, TheStoredPresetIsAppliedOnlyWhenOneIsStoredAndWithinRange) {
    engine::LogCapture log;
    QualityPresets::applyStored(&switches);
    EXPECT_FLOAT_EQ(camera->farClipPlane, 1000) << "nothing stored: nothing applied";
    engine::PlayerPrefs::setInt("quality", 9);
    QualityPresets::applyStored(&switches);
    EXPECT_FLOAT_EQ(camera->farClipPlane, 1000);
    EXPECT_EQ(engine::PlayerPrefs::getInt("quality", -1), 9) << "the stored value is kept";
    EXPECT_TRUE(log.contains("Stored quality 9 is outside 0 to 2"));
    engine::PlayerPrefs::setInt("quality", 1);
    QualityPresets::applyStored(&switches);
    EXPECT_FLOAT_EQ(camera->farClipPlane, 400);
}

// An option button as the layouts make them: a white rectangle with a button.
template <class Option>
Option* optionButton(const std::string& name) {
    GameObject* go = GameObject::create(name);
    go->addComponent<engine::UITexture>();
    go->addComponent<engine::UIButton>();
    return go->addComponent<Option>();
}

bool chosen(engine::Component* c) {
    return c->getComponent<engine::UIWidget>()->color() == OptionColours::chosen;
}

TEST_F(QualityPresetsTest, TheOptionsPanelChoosesAPresetAndTheSetQualityButtonsFollowItsHighlight) {
    std::vector<SetQuality*> singles;
    for (int i = 0; i < 3; ++i) {
        singles.push_back(optionButton<SetQuality>("quality_" + std::to_string(i)));
        singles.back()->qualityLevel = i;
    }
    GameObject* panel = GameObject::create("options");
    panel->setActive(false);
    auto* settings = panel->addComponent<SettingsGameplay>();
    auto* presets = panel->addComponent<ShaderUpdaterSettings>();
    presets->materialSwitches = switches;
    settings->shaderUpdaterSettings = presets;
    for (int i = 0; i < 3; ++i) {
        GameObject* b = GameObject::create(std::to_string(i), panel->transform());
        b->addComponent<engine::UITexture>();
        settings->graphBtn.emplace_back(b->addComponent<engine::UIButton>());
    }
    panel->setActive(true);
    frames(2);
    EXPECT_TRUE(chosen(singles[0]));
    EXPECT_TRUE(chosen(settings->graphBtn[0].get()));

    settings->OnPressGraphic(settings->graphBtn[2]->gameObject());
    frames(2);
    EXPECT_EQ(Quib_Detect::qualityLevel, 2);
    EXPECT_EQ(source->requestedShaderName(), "Unlit/Texture") << "through the panel's own material list";
    EXPECT_FALSE(chosen(singles[0]));
    EXPECT_TRUE(chosen(singles[2]));
    EXPECT_TRUE(chosen(settings->graphBtn[2].get()));
    EXPECT_FALSE(chosen(settings->graphBtn[0].get()));

    // A button named by no whole number is refused; a stored value no button
    // stands for highlights none and stays stored.
    engine::LogCapture log;
    GameObject* odd = GameObject::create("two");
    settings->OnPressGraphic(odd);
    EXPECT_EQ(Quib_Detect::qualityLevel, 2);
    EXPECT_TRUE(log.contains("\"two\" is not named by a whole number"));
    engine::PlayerPrefs::setInt("quality", 5);
    panel->setActive(false);
    panel->setActive(true);
    for (const auto& b : settings->graphBtn) EXPECT_FALSE(chosen(b.get()));
    EXPECT_TRUE(log.contains("Stored quality 5 has no option button"));
    EXPECT_EQ(engine::PlayerPrefs::getInt("quality", -1), 5);
}

}  // namespace
