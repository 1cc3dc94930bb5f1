#pragma once
// The race result screen. Until its own layout is built it shows the
// player's placing in one label and answers its two buttons: retry
// ("btn_eval_retry": the last race's racers go and the race starts again)
// and close ("btn_eval_close": the racers go and the garage opens).

#include <string>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/ui/ui_label.h"
#include "menus/quib_menu.h"

class Quib_Eval : public engine::ComponentOf<Quib_Eval, QuibMenu> {
public:
    // Opens "quib_eval" through the menu manager.
    static void show();

    void safeStart() override {}
    void safeUpdate() override {}
    void buttonPressed(const std::string& inString) override;

    // From the moment the screen pops up until it pops down or is closed.
    static bool doingEval;
    static engine::Handle<Quib_Eval> self;
    // The tutorial race's result (panel 1): it awards nothing. Panel 0 is a race's result.
    bool wasFirstRace = false;
    int panel = 0;
    engine::Handle<engine::UILabel> placeLabel;

    static void evalRetry();
    static void evalClose(bool returnToMenu);

    void popUp() override;
    void popDown(bool forced) override;
    void didPopDown(bool forced) override;

    static void resetStatics() {
        doingEval = false;
        self.reset();
    }
};
