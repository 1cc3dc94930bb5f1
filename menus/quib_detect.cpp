/*
 * Times a fixed number of frames while the menu is up and turns their total into a graphics
 * preset. armTest clears the counters, safeUpdate adds up the frames, and finishTest shows the
 * verdict and applies it through setQuality. doneMeasure steers all of this: while it is true no
 * frame is timed and only the background fades. The static self lets setQuality reach the material
 * switches of the menu that popped up last.
 */
#include "menus/quib_detect.h"

#include <algorithm>

#include "core/screen_manager.h"
#include "core/state_manager.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/render/camera.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "menus/quib_loading.h"
#include "menus/quib_manager.h"
#include "menus/quib_settings.h"
#include "vehicles/car_main.h"
#include "vehicles/cam_effects.h"

engine::Handle<Quib_Detect> Quib_Detect::self;
int Quib_Detect::qualityLevel = 0;
bool Quib_Detect::isActive = false;
bool Quib_Detect::loggedNoMenu_ = false;

namespace {

void setActive(const engine::Handle<engine::GameObject>& object, bool active) {
    if (engine::GameObject* go = object.get()) go->setActive(active);
}

}  // namespace

void Quib_Detect::show() { QuibManager::show("quib_detect"); }

void Quib_Detect::setQuality(int level, bool overrideShitShader) {
    Quib_Detect* menu = self.get();
    if (!menu && !loggedNoMenu_) {
        engine::Log::warning("Quality preset applied before the device test menu was shown; materials left as they are");
        loggedNoMenu_ = true;
    }
    QualityPresets::apply(level, overrideShitShader, menu ? &menu->materialSwitches : nullptr);
}

// popUp does not reset these counters, so a pop-up without this call times nothing and keeps the
// previous count.
void Quib_Detect::armTest() {
    doneMeasure = false;
    framesCounted = 0;
    allDeltas = 0.0f;
    bgAlpha = 2.0f;
}

void Quib_Detect::popUp() {
    CarMain::accelerometerControls = engine::PlayerPrefs::getInt("usingAccelerometer", 1) > 0;
    // Set before any frame is timed, so that setQuality finds this menu's switches when the test
    // ends.
    self = this;
    timeIPoppedUpAt_ = engine::Time::time();
    setActive(detectedHi, false);
    setActive(detectedLow, false);
    setActive(detectingObject, true);
    setActive(detectedObject, false);
    isActive = true;
    QuibMenu::popUp();
    // Shown at full size at once.
    transform()->setLocalScale(engine::Vector3::one);
}

void Quib_Detect::didPopUp() {
    isActive = true;
    if (Quib_Loading* loading = Quib_Loading::self.get()) {
        // The boot screen is never shown again; the manager forgets it first,
        // so it never meets an empty entry.
        if (QuibManager* manager = QuibManager::self.get()) {
            // Entries are matched by address, so they have to be removed while the loading screen
            // still exists.
            auto gone = [loading](const engine::Handle<QuibMenu>& h) { return h.get() == loading; };
            std::erase_if(manager->menuList, gone);
            std::erase_if(manager->menuStack, gone);
        }
        engine::Object::destroyImmediate(loading->gameObject());
    }
    clearTweenie();
}

void Quib_Detect::safeUpdate() {
    if (engine::Time::time() - timeIPoppedUpAt_ < 1.0f) return;
    // The bar shows the count from before this frame: 45 timed frames give 0.5, and it reaches 1
    // on the frame after the test ends.
    if (engine::UIProgressBar* bar = mySlider.get())
        bar->setValue(static_cast<float>(framesCounted) / static_cast<float>(kFramesTimed));
    if (!doneMeasure) {
        ++framesCounted;
        // Real time, so a changed time scale cannot alter the result.
        allDeltas += engine::Time::unscaledDeltaTime();
        // Every timed frame draws the full distance.
        if (engine::Camera* camera = CamEffects::currentCamera.get()) camera->farClipPlane = 600.0f;
        if (framesCounted == kFramesTimed) finishTest();
    }
    if (doneMeasure) {
        // Each frame closes a small part of the gap to 0.1: from 2.0, with a frame of 0.02 s and
        // speed 0.2, the step is -1.9 * 0.02 * 0.2 = -0.0076.
        bgAlpha += (0.1f - bgAlpha) * engine::Time::deltaTime() * bgAlphaSpeed;
        if (engine::UIWidget* back = backgroundScrollyBit.get()) back->setAlpha(bgAlpha);
    }
}

void Quib_Detect::finishTest() {
    // Both limits are strict: 90 frames in 1.5 s (60 a second) give 0, exactly 2 s gives 1 and
    // exactly 3 s gives 2.
    const int result = allDeltas < 2.0f ? 0 : allDeltas < 3.0f ? 1 : 2;
    setActive(detectedHi, result == 0);
    setActive(detectedMed, result == 1);
    setActive(detectedLow, result == 2);
    setActive(detectingObject, false);
    setActive(detectedObject, true);
    doneMeasure = true;
    engine::Log::log("Device test: " + std::to_string(kFramesTimed) + " frames in " + std::to_string(allDeltas) +
                     " s, preset " + std::to_string(result));
    setQuality(result, false);
}

void Quib_Detect::buttonPressed(const std::string& inString) {
    if (inString == "btn_no") {
        engine::Log::log("btn_no");
        // The pop-down comes first because it may reapply the live preset, and the next screen
        // should open after that.
        popDown(false);
        Quib_Settings::show();
    } else if (inString == "btn_yes") {
        engine::Log::log("btn_yes");
        popDown(false);
        // The game start's level-select mark would refuse the garage and leave no menu at all.
        StateManager::controlSelectClosed();
        if (Screen_Manager* screens = Screen_Manager::Instance.get()) screens->GotoGarage();
    }
}

void Quib_Detect::popDown(bool forced) {
    isActive = false;
    if (!doneMeasure) {
        // Interrupted: the timed frames forced the full draw distance, which
        // the live preset must take back; the next test is armed afresh.
        doneMeasure = true;
        setQuality(qualityLevel, false);
    }
    // The child count must fall within the loop, which is why the children are destroyed
    // immediately; a deferred destroy would leave the count unchanged and the loop would not end.
    // With one child left, later pop-downs remove nothing.
    engine::Transform* t = transform();
    while (t->childCount() > 1) engine::Object::destroyImmediate(t->getChild(0)->gameObject());
    QuibMenu::popDown(forced);
}

void Quib_Detect::didPopDown(bool forced) {
    isActive = false;
    QuibMenu::didPopDown(false);
}

void Quib_Detect::resetStatics() {
    self.reset();
    qualityLevel = 0;
    isActive = false;
    loggedNoMenu_ = false;
}
