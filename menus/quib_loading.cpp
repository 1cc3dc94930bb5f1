/*
 * Opens the boot screen and times its hand-over: didPopUp records when the pop-up finished, and
 * safeUpdate, run each frame while the screen is up, compares the clock with it.
 */
#include "menus/quib_loading.h"

#include "core/screen_manager.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "menus/quib_manager.h"

engine::Handle<Quib_Loading> Quib_Loading::self;

void Quib_Loading::show() { QuibManager::show("quib_loading"); }

void Quib_Loading::popUp() {
    QuibMenu::popUp();
    // Full size at once: the pop-up completes in the next frame.
    transform()->setLocalScale({1.0f, 1.0f, 1.0f});
    self = this;
}

void Quib_Loading::didPopUp() {
    popupTime = engine::Time::unscaledTime();
    clearTweenie();
}

void Quib_Loading::safeUpdate() {
    if (popupTime == -1.0f || calledInit) return;
    if (engine::Time::unscaledTime() - popupTime <= 1.0f) return;
    // Without a screen manager calledInit stays false, so the next frame tries again.
    Screen_Manager* screens = Screen_Manager::Instance.get();
    if (!screens) return;
    calledInit = true;
    screens->GotoGame();
}
