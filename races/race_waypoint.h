#pragma once
// The points a track is raced along. A RaceWaypoint marks one lane of one
// index (several share an index, one per lane); it registers with its track
// when the engine starts it.

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class RaceHandler;

class RaceWaypoint : public engine::ComponentOf<RaceWaypoint> {
public:
    // loc_either only appears in queries: any lane.
    enum class WaypointLocation { loc_left = 0, loc_center = 1, loc_right = 2, loc_either = 3 };

    int m_Index = 0;
    WaypointLocation m_Location = WaypointLocation::loc_center;
    engine::Handle<RaceHandler> myParent;

    void start() override;
};
