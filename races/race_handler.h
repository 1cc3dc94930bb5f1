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

    // Switches the track's start triggers and its scenery on or off.
    void setTriggers(bool triggers, bool scenery);
    bool triggersOn() const { return triggersOn_; }
    bool sceneryOn() const { return sceneryOn_; }

private:
    bool triggersOn_ = true;
    bool sceneryOn_ = true;
};
