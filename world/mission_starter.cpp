#include "world/mission_starter.h"

engine::Handle<MissionStarter> MissionStarter::self;
