#pragma once
// The race intro: title, star rules and the countdown.

#include <string>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "menus/quib_menu.h"

class Quib_MissionStart : public engine::ComponentOf<Quib_MissionStart, QuibMenu> {
public:
    // Opens "quib_missionstart" through the menu manager.
    static void show();

    // The screen's own content arrives with its layout; until then it has
    // nothing to set up, update or answer.
    void safeStart() override {}
    void safeUpdate() override {}
    void buttonPressed(const std::string& inString) override {}

    // From the moment the intro pops up until it pops down.
    static bool doingIntro;

    void popUp() override;
    void didPopDown(bool forced) override;

    static void resetStatics() { doingIntro = false; }
};
