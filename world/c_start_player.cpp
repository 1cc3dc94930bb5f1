#include "world/c_start_player.h"

#include "engine/scene/game_object.h"
#include "vehicles/motorcycle_controller.h"

bool CStartPlayer::carInside() const {
    return carInsideVehicle && carInsideVehicle.get() == Motorcycle_Controller::playerCar();
}

bool CStartPlayer::publiclyVisible() const { return gameObject()->activeInHierarchy(); }
