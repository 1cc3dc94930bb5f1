#pragma once
// BorderScript: a trigger volume at a track's edge (a side street the race
// does not take). A racer whose body box ("CollidersBox", tagged
// "CarTriggers") enters it has crashed out: its racer gets the crash report.
// Traffic boxes carry another tag and are left alone.

#include "engine/scene/component.h"

class BorderScript : public engine::ComponentOf<BorderScript> {
public:
    void onTriggerEnter(engine::Collider* other) override;
};
