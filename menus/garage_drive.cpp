#include "menus/garage_drive.h"

#include "engine/physics/box_collider.h"
#include "hud/instructor.h"
#include "engine/platform/input.h"
#include "engine/scene/object.h"
#include "engine/scene/transform.h"
#include "menus/quib_menu.h"
#include "vehicles/motorcycle_controller.h"
#include "vehicles/vehicle_manager.h"
#include "world/object_hide.h"

namespace {

const char* const kGarageContainer = "xx_named_Garage_Container";
const char* const kTurntable = "garage_set/garage_turntable";

int catalogueSize() {
    VehicleManager* catalogue = VehicleManager::self.get();
    return catalogue ? static_cast<int>(catalogue->availableVehicles.size()) : 0;
}

}  // namespace

GarageDrive::GarageDrive() { onMessage("setCar", &GarageDrive::onSetCar); }

void GarageDrive::freePlay(QuibMenu* screen) {
    const int vehicle = VehicleManager::selectedVehicle();
    if (!VehicleManager::isVehicleUnlocked(vehicle)) return;
    if (screen)
        if (auto* drive = screen->getComponent<GarageDrive>())
            if (engine::GameObject* shown = drive->preview_.get()) engine::Object::destroyImmediate(shown);
    if (screen) screen->popDown(false);
    Instructor::tryCar(vehicle, false);
    VehicleManager::testSpawn();
}

int GarageDrive::stepFromSelection(int step) {
    const int count = catalogueSize();
    if (count == 0) return 0;
    return ((VehicleManager::selectedVehicle() + step) % count + count) % count;
}

void GarageDrive::onSetCar(const engine::MessageArg& arg) {
    if (const int* id = arg.get<int>()) setCar(*id);
}

void GarageDrive::setCar(int inCar) {
    if (inCar < 0 || inCar >= catalogueSize()) return;
    VehicleManager::setSelectedVehicle(inCar);
    showPreview();
}

void GarageDrive::showPreview() {
    const int id = VehicleManager::selectedVehicle();
    if (preview_ && previewId_ == id) return;
    if (engine::GameObject* old = preview_.get()) engine::Object::destroyImmediate(old);
    preview_.reset();
    previewId_ = id;
    VehicleManager* catalogue = VehicleManager::self.get();
    const Motorcycle_Controller* entry =
        catalogue && id >= 0 && id < catalogueSize() ? catalogue->availableVehicles[static_cast<size_t>(id)].get() : nullptr;
    const engine::GameObject* garage = engine::GameObject::find(kGarageContainer);
    engine::Transform* table = garage ? garage->transform()->find(kTurntable) : nullptr;
    if (!entry || !table) return;
    // The preview stands on its wheels: the stand needs something to stand on.
    if (!table->gameObject()->getComponent<engine::Collider>()) table->gameObject()->addComponent<engine::BoxCollider>();
    // On the turntable's top (a unit cube scaled to the stand).
    const engine::Vector3 at = table->position() + engine::Vector3(0.0f, 0.5f * table->lossyScale().y, 0.0f);
    // Inside the garage set, which play switches off: a preview whose start
    // comes after the garage closed would otherwise take the player's part.
    engine::GameObject* copy = engine::Object::instantiate(entry->gameObject(), table->parent(), false);
    copy->transform()->setPositionAndRotation(at, engine::Quaternion::euler(0, 150, 0));
    if (auto* marker = copy->getComponent<ObjectHide>()) engine::Object::destroyImmediate(marker);
    copy->setActive(true);
    preview_ = copy;
}

void GarageDrive::update() {
    QuibMenu* screen = getComponent<QuibMenu>();
    if (!screen || screen->state() != QuibMenu::state_up) return;
    showPreview();
    if (engine::Input::getKeyDown(engine::KeyCode::Return) || engine::Input::getKeyDown(engine::KeyCode::KeypadEnter) ||
        engine::Input::getKeyDown("joystick button 7"))
        freePlay(screen);
}
