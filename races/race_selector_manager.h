#pragma once
// Per-track scenery. Until the races' scenery switches are built this holds
// only the dynamic race scenery that the low graphics preset hides.

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"

class RaceSelectorManager : public engine::ComponentOf<RaceSelectorManager> {
public:
    static engine::Handle<RaceSelectorManager> self;

    // The dynamic race scenery; none until the scene sets it.
    engine::Handle<engine::GameObject> dynStuff;

    void awake() override { self = this; }

    static void resetStatics() { self.reset(); }
};
