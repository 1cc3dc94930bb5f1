#pragma once
// The desktop's driving keys, on the HUD beside the touch buttons: each key
// does what its touch button does. S or the down arrow brakes (the vehicle's
// useBrake, then the "backward" key, held until released), Left Shift boosts,
// R resets (unpause, the restore flag for the stunt detectors, PressRestore).
// Steering ("Horizontal") and the handbrake ("Jump") are axes the car layer
// reads itself.

#include <string>

#include "engine/scene/component.h"

class DrivingKeys : public engine::ComponentOf<DrivingKeys> {
public:
    void update() override;

    // To the car layer, then the bike layer, whichever exist.
    static void sendKey(const std::string& key, bool state, bool inLastJoypad);
};
