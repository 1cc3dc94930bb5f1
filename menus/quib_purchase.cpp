/*
 * Shows one catalogue vehicle at a time as a live copy in the garage and turns button presses into
 * moves through the catalogue or on to other screens. popUp picks the starting id and goes through
 * buttonPressed to displayCar, which replaces the copy, fills the labels and caches the copy's
 * controller. safeUpdate then calls updateCar, which reads the camera placement and bar targets
 * from that controller and does nothing while there is none. currentCarID links these parts, and
 * displayCar is where it is brought into range.
 */
#include "menus/quib_purchase.h"

#include <cmath>

#include "core/game_manager.h"
#include "core/rooter.h"
#include "core/state_manager.h"
#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "engine/physics/collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/planar_reflection.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_center_on_child.h"
#include "menus/layout_check.h"
#include "menus/quib_manager.h"
#include "menus/quib_select.h"
#include "menus/quib_settings.h"
#include "services/ias_manager.h"
#include "vehicles/cam_smooth_follow.h"
#include "vehicles/garage_camera.h"
#include "vehicles/monitor_joint.h"
#include "vehicles/motorcycle_controller.h"
#include "vehicles/vehicle_manager.h"
#include "world/object_hide.h"

int Quib_Purchase::currentCarID = 0;
int Quib_Purchase::autoLoadCarID = -1;
bool Quib_Purchase::pendingSelection = false;
bool Quib_Purchase::isOpen = false;
bool Quib_Purchase::hasOpenedOnce = false;
engine::Handle<Quib_Purchase> Quib_Purchase::self;
bool Quib_Purchase::reportedBadId_ = false;

namespace {

const char* const kSpawnPointName = "named_turntable_spawnpoint";

engine::Camera* garageCamera() {
    GarageCamera* rig = GarageCamera::self.get();
    return rig ? rig->getComponent<engine::Camera>() : nullptr;
}

void setActive(engine::GameObject* object, bool on) {
    if (object && object->activeSelf() != on) object->setActive(on);
}

void setActive(const engine::Component* component, bool on) {
    if (component) setActive(component->gameObject(), on);
}

}  // namespace

Quib_Purchase::Quib_Purchase() { onMessage("setCar", &Quib_Purchase::onSetCarMessage); }

void Quib_Purchase::show() { QuibManager::show("quib_purchase"); }

void Quib_Purchase::onSetCarMessage(const engine::MessageArg& arg) {
    if (const int* number = arg.get<int>()) setCar(*number);
}

int Quib_Purchase::catalogueSize() {
    VehicleManager* catalogue = VehicleManager::self.get();
    return catalogue ? static_cast<int>(catalogue->availableVehicles.size()) : 0;
}

// The result is a usable index only if the catalogue has entries; displayCar deals with an empty
// one before calling this. The warning is logged for the first bad id and then held back until
// resetStatics.
int Quib_Purchase::checkedId(int inCar) {
    const int count = catalogueSize();
    if (inCar >= 0 && inCar < count) return inCar;
    if (!reportedBadId_) {
        reportedBadId_ = true;
        engine::Log::warning("Quib_Purchase: vehicle " + std::to_string(inCar) + " is not in the catalogue of " +
                             std::to_string(count) + "; vehicle 0 is shown");
    }
    return 0;
}

void Quib_Purchase::refreshCrossPromotion() {
    for (int slot : {1, 2, 0}) IAS_Manager::RefreshBanners(0, slot, true, nullptr);
}

// --- the spawn point and the preview ---------------------------------------------------------

void Quib_Purchase::checkConnections(bool /*force*/) {
    // A spawn point found earlier is kept, and so is the fallback to this screen's own transform,
    // so the search by name runs again only when the handle is empty.
    if (spawnPoint) return;
    if (engine::GameObject* point = engine::GameObject::find(kSpawnPointName)) spawnPoint = point->transform();
    if (spawnPoint) return;
    engine::Log::error("Override: defaulting to origin spawn point");
    spawnPoint = transform();
}

void Quib_Purchase::disableColliders(engine::Transform* root) {
    if (!root) return;
    engine::GameObject* object = root->gameObject();
    if (engine::Collider* collider = object->getComponent<engine::Collider>()) {
        // A mesh collider, or one on an object that carries a MonitorJoint, stays on. Children are
        // visited either way, so a kept part does not shield the parts below it.
        const bool keep = dynamic_cast<engine::MeshCollider*>(collider) || object->getComponent<MonitorJoint>();
        if (!keep) collider->setEnabled(false);
    }
    for (engine::Transform* child : root->children()) disableColliders(child);
}

void Quib_Purchase::displayCar(int inCar, bool doPanel) {
    if (Rooter* root = Rooter::Instance.get()) root->UpdateMoneyLabels();
    if (!GameManager::Instance) return;
    checkConnections(false);
    if (doPanel) setPanel(sub_cars.get());

    // The old copy is destroyed at once, before a new one is placed on the same spot. Both handles
    // are emptied so that, if no new copy is made, updateCar finds nothing and leaves the camera
    // and bars alone.
    if (engine::GameObject* old = previewCar.get()) engine::Object::destroyImmediate(old);
    previewCar.reset();
    cachedController.reset();

    const int count = catalogueSize();
    // Id 0 is no valid index here, so nothing further down may run; the name is cleared and the
    // select button hidden instead.
    if (count == 0) {
        engine::Log::warning("Quib_Purchase: the catalogue is empty; nothing to show");
        currentCarID = 0;
        setActive(btn_selectCar.get(), false);
        if (engine::UILabel* name = txt_name.get()) name->setText("");
        return;
    }
    // From here the id is valid for the catalogue, but the button and name lists come from the
    // scene and may be shorter, so each is checked against its own length.
    currentCarID = checkedId(inCar);
    if (!disableScroller)
        if (engine::UICenterOnChild* strip = centerComponent.get())
            if (currentCarID < static_cast<int>(dragButtons.size()) && dragButtons[currentCarID])
                strip->centerOn(dragButtons[currentCarID]->transform());
    pendingSelection = true;

    const Motorcycle_Controller* entry = VehicleManager::self->availableVehicles[currentCarID].get();
    engine::Transform* spawn = spawnPoint.get();
    if (entry && spawn) {
        engine::GameObject* copy =
            engine::Object::instantiate(entry->gameObject(), spawn->position(), spawn->rotation());
        // The copy has no parent while its scale is set, so a local scale of 1 is also its world
        // scale; set under the spawn point's parent, it would be multiplied by that parent's
        // scale.
        copy->transform()->setParent(nullptr, true);
        copy->transform()->setPositionAndRotation(spawn->position(), spawn->rotation());
        copy->transform()->setLocalScale({1.0f, 1.0f, 1.0f});
        copy->transform()->setParent(spawn->parent(), true);
        if (auto* marker = copy->getComponent<ObjectHide>()) engine::Object::destroyImmediate(marker);
        copy->setActive(true);
        previewCar = copy;
        cachedController = copy->getComponent<Motorcycle_Controller>();
        disableColliders(copy->transform());
    }

    if (engine::UILabel* name = txt_name.get())
        name->setText(currentCarID < static_cast<int>(vehicleNames.size()) ? vehicleNames[currentCarID]
                                                                          : "Vehicle " + std::to_string(currentCarID + 1));
    if (engine::UILabel* info = infoLabel.get()) info->setText(VehicleManager::vehicleUnlockString(currentCarID));
    if (engine::UILabel* price = txt_price.get()) price->setText(VehicleManager::vehiclePriceString(currentCarID));
    setActive(btn_selectCar.get(), true);
    setActive(txt_unlocked.get(), false);
    // The price line is hidden but keeps its text, which decides at the end whether the coin icon
    // shows.
    setActive(txt_price.get(), false);
    // Every vehicle can be chosen; only the first keeps its own line.
    if (currentCarID != 0)
        if (engine::UILabel* info = infoLabel.get()) info->setText("Unlocked!");
    setActive(coinSprire.get(), txt_price && !txt_price->text().empty());
}

void Quib_Purchase::setPanel(engine::GameObject* inObj) {
    // The null check matters: with an empty sub_cars or sub_buttons handle, a null panel would
    // compare equal and switch the camera on.
    if (engine::Camera* camera = garageCamera())
        camera->setEnabled(inObj && (inObj == sub_cars.get() || inObj == sub_buttons.get()));
    if (engine::GameObject* cars = sub_cars.get(); cars && cars->activeSelf() && cars != inObj) cars->setActive(false);
    for (engine::GameObject* panel : {sub_buttons.get(), sub_comingSoon.get()}) setActive(panel, false);
    currentPanel = inObj;
    if (inObj && !inObj->activeSelf()) inObj->setActive(true);
}

// --- the frame -------------------------------------------------------------------------------

void Quib_Purchase::updateStrip(float dt) {
    if (disableScroller) return;
    for (int i = 0; i < static_cast<int>(dragButtons.size()); ++i) {
        engine::GameObject* button = dragButtons[i].get();
        if (!button) continue;
        const int away = std::abs(i - currentCarID);
        // At the default scales, with vehicle 3 shown, button 3 heads for 1.1, buttons 2 and 4 for
        // 0.88, 1 and 5 for 0.8 and the rest for 0.74.
        const float target = away == 2   ? middleButtonScale
                             : away == 1 ? adjacentButtonScale
                             : away == 0 ? selectedButtonScale
                                         : outerButtonScale;
        engine::Transform* t = button->transform();
        const float scale = t->localScale().x;
        if (engine::mathf::approximately(scale, target)) continue;
        const float next = scale + (target - scale) * dt * buttonScaleSpeed;
        t->setLocalScale({next, next, next});
    }
}

void Quib_Purchase::updateCar() {
    Motorcycle_Controller* preview = cachedController.get();
    if (!previewCar || !preview) return;
    const float dt = engine::Time::deltaTime();
    updateStrip(dt);

    engine::Transform* spawn = spawnPoint.get();
    engine::Camera* camera = garageCamera();
    if (spawn && camera) {
        const float a = CamSmoothFollow::orbitOffset * engine::mathf::Deg2Rad;
        const float d = preview->_garageCameraDistance;
        // This vector gives only the viewing direction; once normalised, it is stretched to 1.2
        // times the distance whatever the height. With distance 4 and height 3 the length is 5, so
        // the camera stands 4.8 away: 3.84 out and 2.88 up. A vector of almost no length becomes
        // zero, which avoids dividing by it.
        engine::Vector3 direction(std::cos(a) * d, preview->_garageCameraHeight, std::sin(a) * d);
        const float length = direction.magnitude();
        direction = length > 0.00001f ? direction / length : engine::Vector3(0.0f, 0.0f, 0.0f);
        const engine::Vector3 centre = spawn->position();
        camera->transform()->setPosition(centre + direction * d * 1.2f);
        camera->transform()->lookAt(centre + engine::Vector3(0.0f, preview->_garageCameraTargHeight, 0.0f));
    }

    sSpeedTarg = preview->_garageSliderSpeed;
    sAccelTarg = preview->_garageSliderAccel;
    sClimbTarg = preview->_garageSliderTraction;
    const struct {
        float& shown;
        float target;
        engine::UIProgressBar* bar;
    } bars[] = {{sSpeedActual, sSpeedTarg, sliderSpeed.get()},
                {sAccelActual, sAccelTarg, sliderAccel.get()},
                {sClimbActual, sClimbTarg, sliderClimb.get()}};
    for (const auto& b : bars) {
        // The shown value refers to the member itself, so it carries over between frames and
        // vehicles and the bars slide on from the last vehicle's figures. At 0.5 with a target of
        // 0.9, a 0.05 s frame adds 0.4 * 0.1 and gives 0.54.
        b.shown += (b.target - b.shown) * dt * 2.0f;
        if (b.bar) b.bar->setValue(b.shown);
    }
}

void Quib_Purchase::safeUpdate() {
    if (pendingSelection) {
        pendingSelection = false;
        if (!disableScroller)
            if (engine::UICenterOnChild* strip = centerComponent.get())
                if (currentCarID >= 0 && currentCarID < static_cast<int>(dragButtons.size()) && dragButtons[currentCarID])
                    strip->centerOn(dragButtons[currentCarID]->transform());
    }
    updateCar();
}

// Places the camera and moves the bars as soon as the object is enabled, without waiting for the
// next safeUpdate.
void Quib_Purchase::onEnable() { updateCar(); }

void Quib_Purchase::safeStart() {
    reportMissingLayout(*this, {{"select button", static_cast<bool>(btn_selectCar)},
                                {"description label", static_cast<bool>(infoLabel)},
                                {"stat bars", sliderSpeed && sliderAccel && sliderClimb},
                                {"vehicle panel", static_cast<bool>(sub_cars)}});
}

// --- actions -----------------------------------------------------------------------------------

void Quib_Purchase::buttonPressed(const std::string& inString) {
    if (inString == "gotoMain") {
        setPanel(sub_cars.get());
        displayCar(currentCarID, false);
        refreshCrossPromotion();
    } else if (inString == "prev" || inString == "next") {
        const int count = catalogueSize();
        // Keeps the remainder below from dividing by zero; displayCar then shows the empty state.
        if (count == 0) {
            displayCar(0, true);
            return;
        }
        const int step = inString == "next" ? 1 : -1;
        // Adding the count before the second remainder handles the negative result C++ gives for
        // -1 % 5: from vehicle 0 of 5, prev yields -1 and then 4, while next from 4 yields 0.
        displayCar(((currentCarID + step) % count + count) % count, true);
    } else if (inString == "btn_settings") {
        Quib_Settings::show();
        refreshCrossPromotion();
    } else if (inString == "btn_selectcar") {
        VehicleManager::setSelectedVehicle(currentCarID);
        buttonPressed("btn_gotoRaces");
    } else if (inString == "btn_cancelCar") {
        show();
    } else if (inString == "btn_gotoCars") {
        displayCar(VehicleManager::selectedVehicle(), true);
    } else if (inString == "btn_gotoLevels") {
        setPanel(sub_comingSoon.get());
        refreshCrossPromotion();
    } else if (inString == "btn_gotoRaces") {
        Quib_Select::show();
    } else {
        QuibMenu::buttonPressed(inString);
    }
}

// --- lifecycle ---------------------------------------------------------------------------------

void Quib_Purchase::popUp() {
    isOpen = true;
    hasOpenedOnce = true;
    GameManager::setPlayerInGarage(true);
    self = this;
    engine::PlanarReflection::temporaryDisable = false;
    setScale(1.0f, 1.0f);
    engine::Log::log("Quib_Purchase popUp");
    StateManager::carSelectOpen();
    // A requested id serves one pop-up and is then cleared. Neither source is range-checked here;
    // displayCar does that during the gotoMain action.
    if (autoLoadCarID != -1) {
        currentCarID = autoLoadCarID;
        autoLoadCarID = -1;
    } else {
        currentCarID = VehicleManager::selectedVehicle();
    }
    pendingSelection = false;
    // Builds the preview and labels before the base class pops the screen up. displayCar raises
    // pendingSelection again on the way when it has a vehicle to show.
    buttonPressed("gotoMain");
    QuibMenu::popUp();
}

void Quib_Purchase::didPopUp() {
    isOpen = true;
    QuibMenu::didPopUp();
}

void Quib_Purchase::popDown(bool forced) {
    GameManager::setPlayerInGarage(false);
    isOpen = false;
    QuibMenu::popDown(forced);
}

void Quib_Purchase::didPopDown(bool forced) {
    isOpen = false;
    QuibMenu::didPopDown(forced);
}

void Quib_Purchase::resetStatics() {
    // Only class-wide values are reset; the preview and its controller handle belong to the
    // instance. Clearing reportedBadId_ lets the next bad id be logged again.
    currentCarID = 0;
    autoLoadCarID = -1;
    pendingSelection = false;
    isOpen = false;
    hasOpenedOnce = false;
    self.reset();
    reportedBadId_ = false;
}
