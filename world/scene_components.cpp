/*
 * Implements small scene behaviours that hide, remove, slide or spin their object. HideMesh and
 * NotInGarage act once and delete something at once. SidePortal splits its work: fixedUpdate finds
 * the player and decides whether to follow, and update moves the object each frame from those
 * stored results.
 */
#include "world/scene_components.h"

#include <cmath>

#include "core/game_manager.h"
#include "engine/render/light.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "vehicles/motorcycle_controller.h"

void HideMesh::start() {
    if (auto* light = getComponent<engine::Light>()) light->setEnabled(false);
    if (auto* renderer = getComponent<engine::Renderer>()) {
        renderer->setEnabled(false);
        engine::Object::destroyImmediate(renderer);
    }
    // Has to stay last, since the component no longer exists after this call.
    engine::Object::destroyImmediate(this);
}

void NotInGarage::awake() {
    if (!GameManager::playerInGarage()) return;
    // At once, so it is never drawn; whoever was making it finds it destroyed.
    engine::Object::destroyImmediate(gameObject());
}

void SidePortal::fixedUpdate() {
    Motorcycle_Controller* player = Motorcycle_Controller::playerCar();
    if (!GameManager::Instance || !player) return;
    if (!mt) mt = transform();
    pt = player->transform();
    pv = player->transform()->position();
    const engine::Vector3 own = transform()->position();
    // Distance is measured along the axis the wall keeps: with matchX, a wall at x = 100 follows a
    // player at x = 140 but not one at x = 150.
    doUpdate = matchX && std::fabs(pv.x - own.x) < kFollowRange;
    if (matchZ && std::fabs(pv.z - own.z) < kFollowRange) doUpdate = true;
}

void SidePortal::update() {
    if (!doUpdate) return;
    engine::Transform* player = pt.get();
    engine::Transform* self = mt.get();
    if (!player || !self) return;  // the player's car is gone: wait for the next step
    const engine::Vector3 p = player->position();
    const engine::Vector3 own = self->position();
    self->setPosition({matchZ ? p.x + offsetVector.x : own.x, matchY ? p.y + offsetVector.y : own.y,
                       matchX ? p.z + offsetVector.z : own.z});
}

void RotateMe::start() { euler_ = transform()->localEulerAngles(); }

void RotateMe::update() {
    // Accumulates in euler_ instead of reading the angles back from the transform.
    euler_ += spinnyVec * engine::Time::deltaTime();
    transform()->setLocalEulerAngles(euler_);
}
