#pragma once
// The race component of one race car; the player is always competitor 0.

#include "engine/scene/component.h"

class Competitor : public engine::ComponentOf<Competitor> {
public:
    int myID = 0;
    // The computer drives this car.
    bool m_AIEnabled = false;
};
