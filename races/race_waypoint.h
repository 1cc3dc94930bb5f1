#pragma once
// The points a track is raced along. A RaceWaypoint marks one lane of one
// index (several share an index, one per lane); it hides its renderer and
// registers with its track when the engine starts it. A RaceWaypointTrigger
// is the volume a racer drives through to reach an index; its object's name
// begins "x_race_" and it lies under the track's "sub_triggers".

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class RaceHandler;

class RaceWaypoint : public engine::ComponentOf<RaceWaypoint> {
public:
    // loc_either only appears in queries: any lane.
    enum class WaypointLocation { loc_left = 0, loc_center = 1, loc_right = 2, loc_either = 3 };

    int m_Index = 0;
    WaypointLocation m_Location = WaypointLocation::loc_center;
    // Taken as a put-back point; cleared for every waypoint when a race is set up.
    bool m_isClaimed = false;
    engine::Handle<RaceHandler> myParent;

    void start() override;
};

class RaceWaypointTrigger : public engine::ComponentOf<RaceWaypointTrigger> {
public:
    int myIndex = 0;
};
