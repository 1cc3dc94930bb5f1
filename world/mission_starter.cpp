#include "world/mission_starter.h"

#include "hud/instructor.h"
#include "world/mission_handler.h"

engine::Handle<MissionStarter> MissionStarter::self;
engine::Handle<MissionHandler> MissionStarter::_currentMission;

void MissionStarter::showGO() { Instructor::flash("Mission Started!", false); }

void MissionStarter::resetStatics() {
    self.reset();
    _currentMission.reset();
}
