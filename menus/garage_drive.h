#pragma once
// Until the level select is built, the garage placeholder leads into free
// play: its "Drive" button, Enter and the pad's Start take the route the
// level select's free-play button takes (the screen pops down, the HUD shows
// with the camera sent to the player's vehicle, and the selected vehicle is
// spawned).

#include "engine/scene/component.h"

class QuibMenu;

class GarageDrive : public engine::ComponentOf<GarageDrive> {
public:
    // The free-play route from `screen` (may be null).
    static void freePlay(QuibMenu* screen);

    void update() override;
};
