/*
 * Starts free play with the selected vehicle on a key or pad press, which counts only while the
 * garage menu is in its up state. freePlay checks the lock before it closes the screen, so a
 * refused press changes nothing.
 */
#include "menus/garage_drive.h"

#include "hud/instructor.h"
#include "engine/platform/input.h"
#include "menus/quib_menu.h"
#include "vehicles/vehicle_manager.h"

void GarageDrive::freePlay(QuibMenu* screen) {
    const int vehicle = VehicleManager::selectedVehicle();
    if (!VehicleManager::isVehicleUnlocked(vehicle)) return;
    if (screen) screen->popDown(false);
    Instructor::tryCar(vehicle, false);
    VehicleManager::testSpawn();
}

void GarageDrive::update() {
    QuibMenu* screen = getComponent<QuibMenu>();
    if (!screen || screen->state() != QuibMenu::state_up) return;
    if (engine::Input::getKeyDown(engine::KeyCode::Return) || engine::Input::getKeyDown(engine::KeyCode::KeypadEnter) ||
        engine::Input::getKeyDown("joystick button 7"))
        freePlay(screen);
}
