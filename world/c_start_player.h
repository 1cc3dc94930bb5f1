#pragma once
// CStartPlayer: a mission giver standing on a sidewalk.

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "world/c_object.h"

class MissionHandler;
class Motorcycle_Controller;

class CStartPlayer : public engine::ComponentOf<CStartPlayer, CObject> {
public:
    engine::Handle<MissionHandler> myMission;
    // The player's vehicle while it stands in the giver's pull-over trigger.
    engine::Handle<Motorcycle_Controller> carInsideVehicle;
    bool carInside() const;
    // Whether the player can see it now.
    bool publiclyVisible() const;
};
