#include "menus/quib_mission_start.h"

#include "core/menu_bridge.h"

bool Quib_MissionStart::doingIntro = false;

void Quib_MissionStart::show() { menu_bridge::show("quib_missionstart"); }
