#pragma once
// The mission givers' shared state: the mission the giver the player stands
// at offers, and the go sign the result screen's retry shows. Until the
// givers are placed no starter exists, so `self` reads empty (and the grid's
// mission-intro gate stays shut).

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

    void awake() override {
        if (!self) self = this;
    }
    // Flashes "Mission Started!".
    void showGO();

    static void resetStatics();
};
