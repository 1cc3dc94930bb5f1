/*
 * Looks up the car component once at start, then polls it every update and calls setActive on a
 * marker only when its state differs.
 */
#include "world/car_debugger.h"

#include "world/c_vehicle.h"

void CarDebugger::start() { myCar = getComponent<CVehicle>(); }

void CarDebugger::update() {
    const CVehicle* car = myCar.get();
    if (!car) return;
    if (engine::GameObject* marker = objEnabled.get())
        if (marker->activeSelf() != car->currentlyEnabled()) marker->setActive(car->currentlyEnabled());
    if (engine::GameObject* marker = objSub.get())
        if (marker->activeSelf() != car->subStateVisible) marker->setActive(car->subStateVisible);
}
