#include "menus/quib_settings.h"

#include "menus/quib_manager.h"

void Quib_Settings::show() { QuibManager::show("quib_settings"); }
