#include "core/backscreen.h"

#include "core/frame_ticker.h"
#include "core/game_manager.h"
#include "core/rooter.h"
#include "core/state_manager.h"
#include "engine/core/log.h"
#include "engine/platform/input.h"
#include "engine/scene/application.h"
#include "services/ias_manager.h"
#include "services/rating_popup_manager.h"

engine::Handle<Backscreen_Manager> Backscreen_Manager::Instance;

namespace {

engine::GameObject* dialogPanel() { return Rooter::Instance ? Rooter::Instance->BackScreen_Prefab.get() : nullptr; }

}  // namespace

void Backscreen_Manager::awake() {
    if (!Instance) Instance = this;
}

void Backscreen_Manager::update() {
    // Only the first manager answers the key: another one would open the dialog
    // with a window state that the dialog's own buttons never clear.
    if (Instance.get() != this || !engine::Input::getKeyDown(engine::Input::backKey)) return;
    // Back on an open dialog means "back to the game", as its "no" button does.
    // The opening gate is shut while the dialog is open, so it only guards opening.
    if (windowState_) {
        closeWindow();
    } else if (StateManager::backscreenAvailable()) {
        openWindow();
    }
}

void Backscreen_Manager::openWindow() {
    // Without a dialog on screen the freeze below could never be lifted: its
    // "no" button is the only way out, the back key being shut while it is open.
    if (!GameManager::Instance || !dialogPanel()) {
        engine::Log::warning("Quit dialog not available");
        return;
    }
    GameManager::Instance->displayPrefab(dialogPanel());
    GameManager::Instance->holdOnTop(dialogPanel());
    windowState_ = true;
    FrameTicker::doingBackScreen = true;
    StateManager::backScreenOpened();
}

void Backscreen_Manager::closeWindow() {
    if (GameManager::Instance) {
        GameManager::Instance->releaseHold(dialogPanel());
        GameManager::Instance->hidePrefab(dialogPanel());
    }
    windowState_ = false;
    FrameTicker::doingBackScreen = false;
    StateManager::backScreenClosed();
}

Backscreen_Handler::Backscreen_Handler() { onMessage("onClick", &Backscreen_Handler::OnClick); }

void Backscreen_Handler::OnClick() {
    switch (button) {
        case buttons::no:
            if (Backscreen_Manager::Instance) Backscreen_Manager::Instance->closeWindow();
            for (int slot : {1, 2, 0}) IAS_Manager::RefreshBanners(0, slot, true, nullptr);
            break;
        case buttons::yes:
            engine::Application::quit();
            break;
        case buttons::rate:
            if (RatingPopupManager::instance) RatingPopupManager::instance->OpenRateLinkURL();
            break;
    }
}
