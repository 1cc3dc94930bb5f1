/*
 * Turns a trigger contact into broken plane parts: the trigger's side flags choose a smash method,
 * which records wing state and hands the part to flumph for the physical change.
 */
#include "world/smashy_plane.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/core/strings.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/transform.h"
#include "vehicles/motorcycle_controller.h"
#include "world/c_destroy.h"

void SmashyPlane::smashLeftWing() {
    leftWingSmashed = true;
    flumph(leftWing.get());
}

void SmashyPlane::smashRightWing() {
    rightWingSmashed = true;
    flumph(rightWing.get());
}

// The wing flags keep a wing that already broke off from going through flumph again.
void SmashyPlane::smashMiddle() {
    if (!leftWingSmashed) smashLeftWing();
    if (!rightWingSmashed) smashRightWing();
    if (!bodySmashed) flumph(body.get());
}

void SmashyPlane::flumph(engine::GameObject* go) {
    if (!go || go->destroyed()) return;
    // An existing Rigidbody marks a part as already broken, so a repeat call adds no second body
    // or CDestroy.
    if (!go->getComponent<engine::Rigidbody>()) {
        go->addComponent<engine::Rigidbody>()->setMass(kBrokenMass);
        go->addComponent<CDestroy>();
    }
    if (auto* collider = go->getComponent<engine::Collider>()) collider->setEnabled(true);
    for (engine::Transform* child : go->transform()->children()) child->gameObject()->setActive(false);
}

void SmashyplaneTrigger::onTriggerEnter(engine::Collider* other) {
    if (!Motorcycle_Controller::playerCar() || !other) return;
    // Lowercasing makes "Zombie_2" match too; returning here leaves the trigger armed for the next
    // contact.
    if (engine::strings::contains(engine::strings::toLowerInvariant(other->gameObject()->name()), "zombie")) return;
    if (SmashyPlane* plane = myParent.get()) {
        if (isLeft) plane->smashLeftWing();
        if (isRight) plane->smashRightWing();
        if (isBody) plane->smashMiddle();
    }
    // Removes just this component, even when the plane is already gone.
    engine::Object::destroy(this);
}
