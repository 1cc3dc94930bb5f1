/*
 * Polls the keyboard each frame and turns brake, boost and reset keys into calls on the player's
 * vehicle and the control layers. The brake is sent only on press and release, so the receiving
 * layer must hold the state between.
 */
#include "hud/driving_keys.h"

#include "core/frame_ticker.h"
#include "engine/platform/input.h"
#include "hud/mobile_hud_handler.h"
#include "vehicles/bike_control.h"
#include "vehicles/car_main.h"
#include "vehicles/motorcycle_controller.h"

using engine::Input;
using engine::KeyCode;

void DrivingKeys::sendKey(const std::string& key, bool state, bool inLastJoypad) {
    if (CarMain* car = CarMain::Instance.get()) car->setKey(key, state, inLastJoypad);
    if (BikeControl* bike = BikeControl::Instance.get()) bike->setKey(key, state, inLastJoypad);
}

void DrivingKeys::update() {
    Motorcycle_Controller* vehicle = Motorcycle_Controller::playerCar();
    const bool brakeDown = Input::getKeyDown(KeyCode::S) || Input::getKeyDown(KeyCode::DownArrow);
    // Release is sent only when neither key is held: with S and the down arrow both down, letting
    // go of S keeps the brake on.
    const bool brakeHeld = Input::getKey(KeyCode::S) || Input::getKey(KeyCode::DownArrow);
    if (brakeDown) {
        if (vehicle) vehicle->useBrake(false);
        // Marked as not from a touch, so the car layer keeps it until the key is up.
        sendKey("backward", true, true);
    } else if (!brakeHeld && (Input::getKeyUp(KeyCode::S) || Input::getKeyUp(KeyCode::DownArrow))) {
        sendKey("backward", false, false);
    }
    if (Input::getKeyDown(KeyCode::LeftShift) && vehicle) vehicle->useNos(false, false, false, false, false);
    if (Input::getKeyDown(KeyCode::R)) {
        // Unpausing and the restore flag happen even when there is no player vehicle.
        FrameTicker::doPause(false);
        mobileHUD_handler::pendingRestore = true;
        if (vehicle) vehicle->PressRestore();
    }
}
