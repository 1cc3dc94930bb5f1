#pragma once
// The component on every drivable vehicle, car or bike, player's or computer-driven.

#include "engine/physics/rigidbody.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class Motorcycle_Controller : public engine::ComponentOf<Motorcycle_Controller> {
public:
    // The player's vehicle, none while the player has none.
    static engine::Handle<Motorcycle_Controller> _playerCar;
    static Motorcycle_Controller* playerCar() { return _playerCar.get(); }

    // The vehicle's rigid body; the billboards measure the player's distance from its object.
    engine::Handle<engine::Rigidbody> body;

    int carId = 0;
    bool isAI = false;
    bool isBike = false;

    // Puts the vehicle where the game camera is; `instant` skips the blend.
    void sendToCamera(bool instant);

    static void resetStatics() { _playerCar.reset(); }
};
