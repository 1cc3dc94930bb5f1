// The device test menu with injected frame times: what it counts, when, and
// which preset each total gives; what its pop-up and pop-down do to the boot
// screen, its own children and the far clip.

#include <gtest/gtest.h>

#include <vector>

#include "engine/render/camera.h"
#include "engine/scene/time.h"
#include "engine/ui/ui_progress_bar.h"
#include "menus/quib_detect.h"
#include "menus/quib_loading.h"
#include "menus/quib_manager.h"
#include "tests/core/core_fixture.h"

namespace {

using engine::GameObject;

class QuibDetectTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        GameObject* eye = GameObject::create("Main Camera");
        camera = eye->addComponent<engine::Camera>();
        eye->addComponent<CamEffects>();

        GameObject* holder = GameObject::create("QuibManager");
        GameObject* loading = GameObject::create("quib_loading", holder->transform());
        loading->addComponent<Quib_Loading>();
        loading->setActive(false);
        GameObject* menu = GameObject::create("quib_detect", holder->transform());
        // Child order matters: content is created last, so it is the child that survives the
        // pop-down, and the objects detect points to hang below it.
        GameObject::create("background", menu->transform());
        GameObject::create("decoration", menu->transform());
        GameObject* content = GameObject::create("content", menu->transform());
        auto child = [&](const char* name) { return GameObject::create(name, content->transform()); };
        detect = menu->addComponent<Quib_Detect>();
        detect->detectingObject = child("detecting");
        detect->detectedObject = child("detected");
        detect->detectedHi = child("hi");
        detect->detectedMed = child("med");
        detect->detectedLow = child("low");
        detect->mySlider = child("bar")->addComponent<engine::UIProgressBar>();
        material = std::make_shared<engine::Material>("Standard");
        detect->materialSwitches = {{material, {}, "Diffuse", "Unlit/Texture", 2000}};
        menu->setActive(false);
        // The manager is added once both menus exist under the holder and are switched off, and it
        // must be there before show(). Three frames then let the boot screen come up, which the
        // assertion confirms.
        holder->addComponent<QuibManager>();
        QuibManager::show("quib_loading");
        frames(3);
        ASSERT_TRUE(Quib_Loading::self);
    }

    // Shows the menu with a test armed, waits out its first second in frames
    // of 1/64 s (63 of them: 63/64 s), then runs the given frames.
    void runTest(const std::vector<float>& frameTimes) {
        QuibManager::show("quib_detect");
        detect->armTest();
        // 63 frames add up to 0.984 s, so the first frame handed in by the caller reaches or
        // passes the full second and already counts. The zero check also requires armTest to clear
        // the count left by an earlier run.
        for (int i = 0; i < 63; ++i) {
            engine::Engine::runFrame(1.0f / 64.0f);
            ASSERT_EQ(detect->framesCounted, 0) << "counted in the first second, frame " << i;
        }
        for (float dt : frameTimes) engine::Engine::runFrame(dt);
    }
    // Gives n frames of dt followed by m of last. The name hides the base class's frames, so the
    // using line below brings that one back; frames(3) picks the base version because dt has no
    // default here.
    static std::vector<float> frames(int n, float dt, int m = 0, float last = 0) {
        std::vector<float> out(static_cast<size_t>(n), dt);
        out.insert(out.end(), static_cast<size_t>(m), last);
        return out;
    }
    using CoreTest::frames;

    engine::Camera* camera = nullptr;
    Quib_Detect* detect = nullptr;
    engine::MaterialPtr material;
};

TEST_F(QuibDetectTest, NinetyFramesAfterTheFirstSecondPickThePresetByTheirRealTotal) {
    // 88/64 + 2 * 5/16 = 2.0 and 88/32 + 2 * 1/8 = 3.0; these binary fractions add up exactly, so
    // the rows test the limits themselves. A total on a limit takes the higher preset number: 1 at
    // 2.0 s, 2 at 3.0 s.
    struct Case {
        const char* what;
        std::vector<float> times;
        int preset;
    } cases[] = {
        {"90 x 1/60 = 1.5 s", frames(90, 1.0f / 60.0f), 0},
        {"exactly 2.0 s", frames(88, 1.0f / 64.0f, 2, 5.0f / 16.0f), 1},
        {"exactly 3.0 s", frames(88, 1.0f / 32.0f, 2, 1.0f / 8.0f), 2},
        {"well over", frames(90, 0.05f), 2},
    };
    // The cases share one fixture without a reset, so they also show that a finished test can be
    // armed again and its preset replaced.
    for (const Case& c : cases) {
        runTest(c.times);
        EXPECT_TRUE(detect->doneMeasure) << c.what;
        EXPECT_EQ(detect->framesCounted, Quib_Detect::kFramesTimed) << c.what;
        EXPECT_EQ(Quib_Detect::qualityLevel, c.preset) << c.what;
        EXPECT_EQ(detect->detectedHi->activeSelf(), c.preset == 0) << c.what;
        EXPECT_EQ(detect->detectedMed->activeSelf(), c.preset == 1) << c.what;
        EXPECT_EQ(detect->detectedLow->activeSelf(), c.preset == 2) << c.what;
        EXPECT_FALSE(detect->detectingObject->activeSelf()) << c.what;
        EXPECT_TRUE(detect->detectedObject->activeSelf()) << c.what;
        EXPECT_FLOAT_EQ(camera->farClipPlane, QualityPresets::preset(c.preset).farClip) << c.what;
        // The default -1 matches no preset, so a value that was never saved fails here.
        EXPECT_EQ(engine::PlayerPrefs::getInt("quality", -1), c.preset) << c.what;
    }
    // Once done, more frames change nothing.
    frames(120);
    EXPECT_EQ(detect->framesCounted, Quib_Detect::kFramesTimed);
}

TEST_F(QuibDetectTest, ItsPopUpRemovesTheBootScreenAndItsPopDownEveryChildButTheLast) {
    GameObject* loading = Quib_Loading::self->gameObject();
    // A handle, unlike the raw pointer, can tell that its object is gone, so it is taken before
    // the pop-up.
    engine::Handle<GameObject> loadingHandle(loading);
    QuibManager::show("quib_detect");
    frame();
    frame();
    EXPECT_EQ(detect->state(), QuibMenu::state_up) << "full size at once";
    EXPECT_TRUE(Quib_Detect::isActive);
    EXPECT_FALSE(loadingHandle);
    EXPECT_EQ(QuibManager::self->menuList.size(), 1u) << "the manager forgets the boot screen";
    EXPECT_EQ(QuibManager::self->getMenu("quib_loading"), nullptr);

    QuibManager::self->hideMenu(detect);
    EXPECT_FALSE(Quib_Detect::isActive);
    // No frame runs after hideMenu, so the other children must have left the transform by the time
    // it returns.
    ASSERT_EQ(detect->transform()->childCount(), 1);
    EXPECT_EQ(detect->transform()->getChild(0)->gameObject()->name(), "content");
    // Shown again, it finds everything it reads where it was.
    QuibManager::show("quib_detect");
    frames(3);
    EXPECT_TRUE(detect->detectingObject->activeSelf());
    EXPECT_EQ(detect->state(), QuibMenu::state_up);
}

TEST_F(QuibDetectTest, AnInterruptedTestGivesBackTheLivePresetsFarClip) {
    // The far clip goes from preset 2's 228 to 600 while frames are timed, and back to 228 when
    // btn_no ends the test. Ten frames are fewer than the ninety needed, so the measurement is
    // still open at that point.
    Quib_Detect::setQuality(2, false);
    runTest(frames(10, 1.0f / 60.0f));
    EXPECT_FLOAT_EQ(camera->farClipPlane, 600.0f) << "timed frames draw the full distance";
    EXPECT_FALSE(detect->doneMeasure);
    detect->buttonPressed("btn_no");
    EXPECT_FLOAT_EQ(camera->farClipPlane, 228.0f);
    EXPECT_TRUE(detect->doneMeasure) << "the next test is armed afresh";
}

TEST_F(QuibDetectTest, APresetBeforeTheFirstPopUpLeavesTheMaterialsAndSaysSoOnce) {
    engine::LogCapture log;
    Quib_Detect::setQuality(2, false);
    // This second call must not log the warning again, and it moves the far clip to preset 1's
    // 400.
    Quib_Detect::setQuality(1, false);
    EXPECT_EQ(material->requestedShaderName(), "Standard");
    EXPECT_EQ(log.count("before the device test menu was shown"), 1u);
    EXPECT_FLOAT_EQ(camera->farClipPlane, 400.0f) << "the rest of the preset applies";
    QuibManager::show("quib_detect");
    // No frame has run since show(), so the material switches must work as soon as it returns.
    Quib_Detect::setQuality(2, false);
    EXPECT_EQ(material->requestedShaderName(), "Unlit/Texture");
}

}  // namespace
