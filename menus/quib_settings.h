#pragma once
// The settings menu "quib_settings".

#include <string>

#include "menus/quib_menu.h"

class Quib_Settings : public engine::ComponentOf<Quib_Settings, QuibMenu> {
public:
    static void show();
};
