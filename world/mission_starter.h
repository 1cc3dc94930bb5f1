#pragma once
// The mission giver's HUD and the mission it last offered. Until the givers
// are built it keeps the offered mission and answers the result screen's
// retry with the go sign.

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class MissionHandler;

class MissionStarter : public engine::ComponentOf<MissionStarter> {
public:
    static engine::Handle<MissionStarter> self;
    // The mission the giver the player stands at offers.
    static engine::Handle<MissionHandler> _currentMission;

    // The prompt is drawn again at the next frame.
    bool miniRefresh = false;

    void awake() override { self = this; }
    // Flashes "Mission Started!".
    void showGO();

    static void resetStatics();
};
