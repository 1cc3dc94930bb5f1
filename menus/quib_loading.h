#pragma once
// The boot screen "quib_loading": it shows at full size at once and, one
// second after it has popped up, hands over to the screen manager.

#include <string>

#include "engine/scene/handle.h"
#include "menus/quib_menu.h"

class Quib_Loading : public engine::ComponentOf<Quib_Loading, QuibMenu> {
public:
    // The screen while it exists; set at pop-up.
    static engine::Handle<Quib_Loading> self;

    // Unscaled time the pop-up finished; -1 until then.
    float popupTime = -1.0f;
    // The hand-over has happened (once per screen object).
    bool calledInit = false;

    static void show();

    void popUp() override;
    void popDown(bool forced) override { QuibMenu::popDown(forced); }
    void didPopUp() override;
    void didPopDown(bool forced) override { QuibMenu::didPopDown(false); }
    void safeUpdate() override;
    void safeStart() override {}
    void buttonPressed(const std::string& inString) override {}

    static void resetStatics() { self.reset(); }
};
