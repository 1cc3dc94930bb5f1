#include "menus/quib_settings.h"

#include "core/frame_ticker.h"
#include "core/screen_manager.h"
#include "core/state_manager.h"
#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/ui/ui_widget.h"
#include "menus/quib_detect.h"
#include "menus/quib_manager.h"
#include "menus/quib_purchase.h"

bool Quib_Settings::holdingFocusPause_ = false;

void Quib_Settings::show() { QuibManager::show("quib_settings"); }

void Quib_Settings::reanchor() {
    for (engine::UIWidget* widget : gameObject()->getComponentsInChildren<engine::UIWidget>())
        if (widget->isAnchored()) widget->applyAnchors();
}

void Quib_Settings::safeUpdate() {
    reanchor();
    pausedBefore_ = FrameTicker::doingPause;
}

void Quib_Settings::didPopUp() {
    reanchor();
    pausedBefore_ = FrameTicker::doingPause;
    QuibMenu::didPopUp();
}

void Quib_Settings::onApplicationFocus(bool hasFocus) {
    if (!hasFocus && (state() == popping_up || state() == state_up) && !pausedBefore_) holdingFocusPause_ = true;
}

void Quib_Settings::buttonPressed(const std::string& inString) {
    if (inString == "btn_back") {
        engine::Log::log("btn_back");
        // The garage and the select screen have no pause button of their own.
        if (holdingFocusPause_) {
            holdingFocusPause_ = false;
            FrameTicker::doPause(false);
        }
        if (Quib_Purchase::hasOpenedOnce) {
            if (QuibManager* manager = QuibManager::self.get()) manager->showLastMenu();
            return;
        }
        // The game start's level-select mark would refuse the garage.
        StateManager::controlSelectClosed();
        if (Screen_Manager* screens = Screen_Manager::Instance.get()) screens->GotoGarage();
    } else if (inString == "btn_detect") {
        Quib_Detect* menu = nullptr;
        if (QuibManager* manager = QuibManager::self.get()) menu = dynamic_cast<Quib_Detect*>(manager->getMenu("quib_detect"));
        if (!menu) {
            engine::Log::warning("No device test menu");
            return;
        }
        // Armed once shown: showing a menu still on screen first forces it
        // down, which would take back a test armed before.
        Quib_Detect::show();
        menu->armTest();
    }
}
