#pragma once
// The level and race select screen.

#include <string>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "menus/quib_menu.h"

class Quib_Select : public engine::ComponentOf<Quib_Select, QuibMenu> {
public:
    // Opens "quib_select" through the menu manager.
    static void show();

    // The screen's own content arrives with its layout; until then it has
    // nothing to set up, update or answer.
    void safeStart() override {}
    void safeUpdate() override {}
    void buttonPressed(const std::string& inString) override {}
};
