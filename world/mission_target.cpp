/*
 * Moves a mission's bobbing marker, keeps its minimap flag on it and passes trigger contacts to
 * the running mission. setTarget records the transform to follow and the vehicle it belongs to;
 * update then calls place each frame while both a followed transform and a current mission exist.
 * MissionTarget reports team vehicles through teamHitTarget, while TriggerUp reports the player's
 * own car through endPointEntered. Both look up the mission at the moment of contact, so a contact
 * without one has no effect.
 */
#include "world/mission_target.h"

#include <cmath>

#include "engine/math/quaternion.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "vehicles/motorcycle_controller.h"
#include "world/mission_handler.h"
#include "world/mission_manager.h"

using engine::Vector3;

// --- MissionTarget ----------------------------------------------------------------------

void MissionTarget::setTarget(engine::Transform* inTransform, bool holding, bool addToMap) {
    // A null transform clears both handles, which stops the calls to place() and leaves the marker
    // where it stands. The controller must be set before updateMarker, which reads it to decide
    // whether the other team's target is drawn.
    _cachedTransform = inTransform;
    _targetController = inTransform ? Motorcycle_Controller::getMCFromParent(inTransform) : nullptr;
    if (addToMap) updateMarker(holding);
    if (inTransform) transform()->setPosition(inTransform->position());
}

void MissionTarget::setRendererOn(bool on) {
    for (engine::Renderer* renderer : gameObject()->getComponentsInChildren<engine::Renderer>(true))
        if (renderer->enabled() != on) renderer->setEnabled(on);
}

void MissionTarget::updateMarker(bool /*holding*/) {
    if (isDummyItem) return;
    if (!isFriendly) {
        // The other team's target shows only where it follows a computer team-mate.
        const Motorcycle_Controller* followed = _targetController.get();
        // Decided at this call and not followed up each frame: if the vehicle's team or driver
        // changes later, the renderers keep their state until updateMarker runs again.
        setRendererOn(followed && followed->isPlayerTeam && followed->isAI);
        return;
    }
    MinimapManager* map = MinimapManager::Instance.get();
    if (!map) return;
    myMarkerType = MinimapManager::MarkerType::ng_tex_4star_fourstar;
    myMarkerId = map->CreateMarker(myMarkerType, transform()->position());
    map->SetMarkerAlwaysVisible(myMarkerType, myMarkerId, true);
    map->SetMarkerRotateAwayOffScreen(myMarkerType, myMarkerId, true);
    map->SetMarkerSprite(myMarkerType, myMarkerId, MinimapManager::MarkerSprites::icon_garage_flag_PSD);
    map->SetMarkerOffScreenSprite(myMarkerType, myMarkerId, MinimapManager::MarkerSprites::icon_garage_flag_PSD);
}

// Needs a live _cachedTransform; update checks that before calling.
void MissionTarget::place() {
    engine::Transform* followed = _cachedTransform.get();
    engine::Transform* self = transform();
    // With the default values the offset swings from 1.42 m above the followed position to 1.42 m
    // below it, one full cycle in 2 pi, about 6.28 s.
    const float bob = heightAdjust * sinAmplitude * std::sin(engine::Time::time() * sinPeriod);
    self->setPosition(followed->position() + Vector3::up * bob);
    self->setRotation(engine::Quaternion::identity());
    MinimapManager* map = MinimapManager::Instance.get();
    if (myMarkerId >= 0 && isFriendly && map) map->SetMarkerLocation(myMarkerType, myMarkerId, self->position());
}

void MissionTarget::update() {
    if (!_gotTransform) {
        _transform = transform();
        _gotTransform = true;
    }
    if (_cachedTransform && MissionManager::currentMission) place();
}

void MissionTarget::onTriggerEnter(engine::Collider* other) {
    MissionHandler* mission = MissionManager::currentMission.get();
    if (!mission || !other) return;
    Motorcycle_Controller* vehicle = Motorcycle_Controller::getMCFromParent(other->gameObject());
    if (vehicle && vehicle->isInTeam) mission->teamHitTarget(this, vehicle);
}

// --- TriggerUp ----------------------------------------------------------------------------------

void TriggerUp::update() {
    if (!_gotTransform) {
        _transform = transform();
        _gotTransform = true;
    }
    transform()->setRotation(engine::Quaternion::identity());
    MinimapManager* map = MinimapManager::Instance.get();
    if (myMarkerId != -1 && map) map->SetMarkerLocation(myMarkerType, myMarkerId, transform()->position());
}

void TriggerUp::onTriggerEnter(engine::Collider* other) {
    MissionHandler* mission = MissionManager::currentMission.get();
    if (!mission || !other) return;
    Motorcycle_Controller* vehicle = Motorcycle_Controller::getMCFromParent(other->gameObject());
    // The isAI test comes on top of the player check: the player's car does not end the mission
    // while the computer drives it.
    if (vehicle && !vehicle->isAI && vehicle == Motorcycle_Controller::playerCar()) mission->endPointEntered(other);
}
