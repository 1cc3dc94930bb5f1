#include "core/rooter.h"

#include "core/frame_ticker.h"
#include "core/game_manager.h"
#include "engine/core/format.h"
#include "engine/core/preferences.h"
#include "hud/mobile_hud_handler.h"
#include "services/click_lock_manager.h"
#include "vehicles/car_main.h"
#include "vehicles/vehicle_manager.h"

engine::Handle<Rooter> Rooter::Instance;

Rooter::Rooter() { onMessage("OpenCloseOptions", &Rooter::OpenCloseOptions); }

void Rooter::awake() { Instance = this; }

void Rooter::start() {
    // Without a stored scheme the scene's control objects stay as they are.
    if (!engine::PlayerPrefs::hasKey("usingAccelerometer")) return;
    CarMain::accelerometerControls = engine::PlayerPrefs::getInt("usingAccelerometer", 1) > 0;
    UpdateInGameControl();
}

void Rooter::UpdateInGameControl() {
    const bool tilt = CarMain::accelerometerControls;
    for (auto& object : tiltControls)
        if (object) object->setActive(tilt);
    if (touchControl) touchControl->setActive(!tilt);
    // Buttons the old scheme hid do not run, so nothing else would bring them back in play.
    mobileHUD_handler::refresh();
}

void Rooter::UpdateMoneyLabels() {
    // Grouped in the invariant culture: the labels must not change with the machine's locale.
    const std::string text = engine::toString(VehicleManager::PlayerMoney(), "N0");
    for (auto& label : moneyLabels)
        if (label) label->setText(text);
}

void Rooter::OpenCloseOptions() {
    if (optionsGameplay_prefab) optionsGameplay_prefab->setActive(!optionsGameplay_prefab->activeSelf());
}

void Rooter::onApplicationFocus(bool hasFocus) {
    // The focus pause is a flag of its own, so a round trip puts back exactly
    // what was there: a pause the player chose, the end-of-lives screen's
    // freeze and its held audio all stay; a running game runs again.
    if (Settings_Prefab && Settings_Prefab->activeSelf() && Settings_Prefab->activeInHierarchy()) isSettingsWasOpen = true;
    if (hasFocus && isSettingsWasOpen) {
        // The settings menu keeps the game paused until its own back button resumes it.
        isSettingsWasOpen = false;
        FrameTicker::doPause(true);
    }
    FrameTicker::doFocusPause(!hasFocus);
}

Click_Handler::Click_Handler() { onMessage("onClick", &Click_Handler::OnClick); }

void Click_Handler::OnClick() {
    if (!GameManager::Instance) return;
    for (const std::string& method : onClick)
        GameManager::Instance->gameObject()->sendMessage(method, {}, engine::SendMessageOptions::DontRequireReceiver);
}

ClickLockBtnHandler::ClickLockBtnHandler() { onMessage("onClick", &ClickLockBtnHandler::OnClick); }

void ClickLockBtnHandler::OnClick() {
    if (ClickLockManager::Instance) ClickLockManager::Instance->SkipClickLock();
}
