#pragma once
// The device test and graphics presets.

#include <string>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "menus/quib_menu.h"

class Quib_Detect : public engine::ComponentOf<Quib_Detect, QuibMenu> {
public:
    // Opens "quib_detect" through the menu manager.
    static void show();

    // The screen's own content arrives with its layout; until then it has
    // nothing to set up, update or answer.
    void safeStart() override {}
    void safeUpdate() override {}
    void buttonPressed(const std::string& inString) override {}

    // The live graphics preset: 0 high, 1 medium, 2 low.
    static int qualityLevel;

    static void resetStatics() { qualityLevel = 0; }
};
