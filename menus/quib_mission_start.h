#pragma once
// The race intro: title, star rules and the countdown.

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "menus/quib_menu.h"

class Quib_MissionStart : public engine::ComponentOf<Quib_MissionStart, QuibMenu> {
public:
    // Opens "quib_missionstart" through the menu manager.
    static void show();

    // From the moment the intro pops up until it pops down.
    static bool doingIntro;

    void popUp() override;
    void didPopDown(bool forced) override;

    static void resetStatics() { doingIntro = false; }
};
