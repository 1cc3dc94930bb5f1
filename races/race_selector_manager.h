#pragma once
// Scenery shared by several race tracks. All tracks share the one city, so
// scenery that only some tracks want (barriers across streets that other
// tracks drive) carries a RaceSelector saying for which track numbers (mod
// 8) it shows, and the RaceSelectorManager switches them when a track is
// switched on or off (RaceHandler::setTriggers). The manager also holds the
// dynamic race scenery the low graphics preset hides.

#include <array>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"

class RaceSelector : public engine::ComponentOf<RaceSelector> {
public:
    // lev[k]: shows for tracks whose number mod 8 is k.
    std::array<bool, 8> lev{true, true, true, true, true, true, true, true};

    bool showsFor(int k) const { return k >= 0 && k < 8 && lev[static_cast<size_t>(k)]; }
    // A switched-off selector stays known to the manager.
    void onDisable() override;
};

class RaceSelectorManager : public engine::ComponentOf<RaceSelectorManager> {
public:
    static engine::Handle<RaceSelectorManager> self;

    std::vector<engine::Handle<RaceSelector>> selectors;
    // Dynamic scenery shown only above low quality.
    engine::Handle<engine::GameObject> dynStuff;

    void awake() override { self = this; }

    // Shows the shared scenery of track number inVal (every selector with forceAll).
    void enableFor(int inVal, bool forceAll);
    void hideDynStuff();
    void showDynStuff();
    // Adds the selector when missing, then drops entries whose objects are gone.
    void UpdateStatList(RaceSelector* inSelector);

    static void resetStatics() { self.reset(); }
};
