#pragma once
// The settings menu "quib_settings": the control scheme, steering
// sensitivity and graphics option buttons, "Test device" and "Back". Its
// layout re-anchors every frame so it follows the screen. A focus loss while
// it is up keeps the game paused until "Back", which resumes it.

#include <string>

#include "menus/quib_menu.h"

class Quib_Settings : public engine::ComponentOf<Quib_Settings, QuibMenu> {
public:
    static void show();

    void safeStart() override {}
    void safePoppingUp() override { reanchor(); }
    void safeUpdate() override;
    void didPopUp() override;
    void buttonPressed(const std::string& inString) override;
    void onApplicationFocus(bool hasFocus) override;

    static void resetStatics() { holdingFocusPause_ = false; }

private:
    void reanchor();
    // The pause state as the menu last saw it, before any focus loss.
    bool pausedBefore_ = false;
    // A focus loss while the menu was up paused the game; "Back" owes the resume.
    static bool holdingFocusPause_;
};
