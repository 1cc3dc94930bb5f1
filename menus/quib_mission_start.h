#pragma once
// The race intro: title, star rules and the countdown.

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class Quib_MissionStart : public engine::ComponentOf<Quib_MissionStart> {
public:
    // Opens "quib_missionstart" through the menu manager.
    static void show();

    // From the moment the intro pops up until it pops down.
    static bool doingIntro;

    static void resetStatics() { doingIntro = false; }
};
