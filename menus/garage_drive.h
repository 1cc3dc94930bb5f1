#pragma once
// Until the level select is built, the garage placeholder leads into free
// Until the level select is built, the garage placeholder leads into free
// play: its "Drive" button, Enter and the pad's Start take the selected
// vehicle the way the garage does (the HUD director's tryCar: the HUD is
// built afresh, since leaving for the garage removed it, with the camera sent
// to the player's vehicle), then spawn it as the level select's free-play
// button does. A locked vehicle stays in the garage.
//
// Until the garage vehicle screen is built, the placeholder also chooses the
// vehicle: its "prev" and "next" buttons send "setCar" with a catalogue id,
// which selects that vehicle and stands a preview of it on the turntable.

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"

class QuibMenu;

class GarageDrive : public engine::ComponentOf<GarageDrive> {
public:
    GarageDrive();

    // The free-play route from `screen` (may be null).
    static void freePlay(QuibMenu* screen);
    // Selects the vehicle and shows it on the turntable.
    void setCar(int inCar);
    // The catalogue id `step` places on from the selection, wrapping round.
    static int stepFromSelection(int step);

    void update() override;

private:
    void onSetCar(const engine::MessageArg& arg);
    void showPreview();

    engine::Handle<engine::GameObject> preview_;
    int previewId_ = -1;
};
