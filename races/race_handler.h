#pragma once
// One race track placed in the level.

#include <string>

#include "engine/scene/component.h"

class RaceHandler : public engine::ComponentOf<RaceHandler> {
public:
    int raceNumber = 0;

    // Star 0 first place, 1 top two, 2 top three, 3 the bonus; earned when the
    // stored key "race_" + track name + "_starx_" + star is above 0.
    bool getStar(int star) const;
};
