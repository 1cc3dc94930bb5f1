#include "menus/quib_detect.h"

#include "core/menu_bridge.h"

int Quib_Detect::qualityLevel = 0;

void Quib_Detect::show() { menu_bridge::show("quib_detect"); }
