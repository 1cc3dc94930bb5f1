#include "menus/quib_select.h"

#include "engine/core/log.h"
#include "menus/quib_manager.h"

void Quib_Select::show() { QuibManager::show("quib_select"); }
