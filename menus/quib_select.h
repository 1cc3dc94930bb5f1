#pragma once
// The level and race select screen.

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "menus/quib_menu.h"

class Quib_Select : public engine::ComponentOf<Quib_Select, QuibMenu> {
public:
    // Opens "quib_select" through the menu manager.
    static void show();

    static void resetStatics() {}
};
