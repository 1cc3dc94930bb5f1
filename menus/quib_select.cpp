#include "menus/quib_select.h"

#include "core/menu_bridge.h"

void Quib_Select::show() { menu_bridge::show("quib_select"); }
