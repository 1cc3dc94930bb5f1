#include "menus/garage_drive.h"

#include "core/screen_manager.h"
#include "engine/platform/input.h"
#include "menus/quib_menu.h"
#include "vehicles/vehicle_manager.h"

void GarageDrive::freePlay(QuibMenu* screen) {
    if (screen) screen->popDown(false);
    if (Screen_Manager* screens = Screen_Manager::Instance.get()) screens->ShowHud(false, true);
    VehicleManager::testSpawn();
}

void GarageDrive::update() {
    QuibMenu* screen = getComponent<QuibMenu>();
    if (!screen || screen->state() != QuibMenu::state_up) return;
    if (engine::Input::getKeyDown(engine::KeyCode::Return) || engine::Input::getKeyDown(engine::KeyCode::KeypadEnter) ||
        engine::Input::getKeyDown("joystick button 7"))
        freePlay(screen);
}
