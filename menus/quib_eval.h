#pragma once
// The race result screen.

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "menus/quib_menu.h"

class Quib_Eval : public engine::ComponentOf<Quib_Eval, QuibMenu> {
public:
    // Opens "quib_eval" through the menu manager.
    static void show();

    // From the moment the screen pops up until it pops down or is closed.
    static bool doingEval;

    void popUp() override;
    void didPopDown(bool forced) override;

    static void resetStatics() { doingEval = false; }
};
