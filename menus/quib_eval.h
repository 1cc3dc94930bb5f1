#pragma once
// The race result screen.

#include <string>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "menus/quib_menu.h"

class Quib_Eval : public engine::ComponentOf<Quib_Eval, QuibMenu> {
public:
    // Opens "quib_eval" through the menu manager.
    static void show();

    // The screen's own content arrives with its layout; until then it has
    // nothing to set up, update or answer.
    void safeStart() override {}
    void safeUpdate() override {}
    void buttonPressed(const std::string& inString) override {}

    // From the moment the screen pops up until it pops down or is closed.
    static bool doingEval;

    void popUp() override;
    void didPopDown(bool forced) override;

    static void resetStatics() { doingEval = false; }
};
