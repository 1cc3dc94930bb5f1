#pragma once
// The level and race select screen. Until its own layout is built it keeps
// the route a race takes from here: three panels (0 the grid of race
// buttons, 1 the chosen race, 2 the tutorial offer shown instead of the grid
// while the first-race flag is set), the grid buttons' number message
// (setCar), and the actions "btn_play", "btn_tutorial", "btn_notutorial",
// "btn_levels", "btn_back" and "btn_freeplay". The player's vehicle is held
// still while the screen is up.

#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"
#include "engine/ui/ui_label.h"
#include "menus/quib_menu.h"

class RaceHandler;

class Quib_Select : public engine::ComponentOf<Quib_Select, QuibMenu> {
public:
    Quib_Select();

    // Opens "quib_select" through the menu manager.
    static void show();

    static int currentPanel;
    static engine::Handle<Quib_Select> self;
    std::vector<engine::Handle<engine::GameObject>> panels;
    engine::Handle<engine::UILabel> pan1_title, pan1_bonustext;
    engine::Handle<RaceHandler> cachedHandler;

    void safeStart() override {}
    void safeUpdate() override {}
    void buttonPressed(const std::string& inString) override;

    void setCar(int inVal);
    void gotoPanel(int inPanel);
    void startRace(RaceHandler* inHandler);
    // Freezes (true) or frees the player's vehicle.
    static void pauseCar(bool inVal);

    void popUp() override;
    void popDown(bool forced) override;

    static void resetStatics() {
        currentPanel = 0;
        self.reset();
    }
};
