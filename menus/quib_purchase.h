#pragma once
// The garage vehicle screen.

#include <vector>

#include <string>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "menus/quib_menu.h"
#include "engine/ui/ui_sprite.h"

class Quib_Purchase : public engine::ComponentOf<Quib_Purchase, QuibMenu> {
public:
    // Opens "quib_purchase" through the menu manager.
    static void show();

    // The screen's own content arrives with its layout; until then it only
    // leads on to the race select ("btn_gotoRaces").
    void safeStart() override {}
    void safeUpdate() override {}
    void buttonPressed(const std::string& inString) override;

    static bool isOpen;
    // The screen, set when it pops up.
    static engine::Handle<Quib_Purchase> self;
    static bool hasOpenedOnce;
    // -1 for none: the vehicle to show first the next time the screen pops up.
    static int autoLoadCarID;

    // The bars of the level meter.
    std::vector<engine::Handle<engine::UISprite>> vuList;
    // Degrees: the rest angle of the garage camera orbit.
    float defaultOrbit = 217.0f;

    void popUp() override;
    void didPopDown(bool forced) override;

    static void resetStatics() {
        isOpen = false;
        self.reset();
        hasOpenedOnce = false;
        autoLoadCarID = -1;
    }
};
