#include "menus/quib_detect.h"

#include "engine/core/log.h"
#include "menus/quib_manager.h"

int Quib_Detect::qualityLevel = 0;

void Quib_Detect::show() { QuibManager::show("quib_detect"); }
