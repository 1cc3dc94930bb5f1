#pragma once
// Until the level select is built, the garage placeholder leads into free
// play: its "Drive" button, Enter and the pad's Start take the selected
// vehicle the way the garage does (the HUD director's tryCar: the HUD is
// built afresh, since leaving for the garage removed it, with the camera sent
// to the player's vehicle), then spawn it as the level select's free-play
// button does. A locked vehicle stays in the garage.

#include "engine/scene/component.h"

class QuibMenu;

class GarageDrive : public engine::ComponentOf<GarageDrive> {
public:
    // The free-play route from `screen` (may be null).
    static void freePlay(QuibMenu* screen);

    void update() override;
};
