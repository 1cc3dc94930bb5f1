#pragma once
// A placed mission.

#include "engine/scene/component.h"

class MissionHandler : public engine::ComponentOf<MissionHandler> {
public:
    bool chaseMode = false;

    void awake() override;
};
