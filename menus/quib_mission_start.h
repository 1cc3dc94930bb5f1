#pragma once
// The race intro: title, star rules and the countdown. Until its own layout
// is built it runs only the start timeline of a race, measured from its
// pop-up on game time: the HUD at 1.8 s, "3" at 2 s, the camera to the
// player's vehicle at 2.5 s, "2" at 3 s, "1" at 4 s, "GO" at 5 s (the racers
// may move), and at 5.5 s the hand-over to play ("btn_play": the race is
// PLAYING and the HUD shows 0.1 s later).

#include <string>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "menus/quib_menu.h"

class Quib_MissionStart : public engine::ComponentOf<Quib_MissionStart, QuibMenu> {
public:
    // Opens "quib_missionstart" through the menu manager.
    static void show();

    void safeStart() override {}
    void safeUpdate() override;
    void buttonPressed(const std::string& inString) override;

    // From the moment the intro pops up until it pops down.
    static bool doingIntro;
    // The race timeline steps already done; reset at every pop-up.
    static bool race_doneX, race_done3, race_camSwitch, race_done2, race_done1, race_doneGo, race_transferred;

    // Game time of the pop-up; -1 for none.
    float poppedUpTime = -1.0f;

    void popUp() override;
    void popDown(bool forced) override;
    void didPopDown(bool forced) override;

    static void resetStatics();
};
