#pragma once
// MissionTarget: a mission's floating, bobbing marker with a trigger. Each
// mission has two: the player's team's (playerTarget, friendly: it shows a
// flag on the minimap) and the other team's (aiTarget). It stands on a
// pickup or drop-off place or follows a vehicle, and hands every team
// vehicle that enters it to the running mission's contraband rules. The
// drivers and the route line read its position.
//
// TriggerUp: the trigger on a mission's end point. It stays upright, drags
// the mission's minimap marker along and ends the running mission as
// completed when the player's vehicle enters it.
//
// Both move only while a mission runs; neither does anything without one.

#include "engine/math/vector3.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

#include "hud/minimap_manager.h"

class Motorcycle_Controller;
namespace engine {
class Collider;
class Renderer;
class Transform;
}  // namespace engine

class MissionTarget : public engine::ComponentOf<MissionTarget> {
public:
    bool isDummyItem = false;  // display only: no markers, renderer left alone
    bool isFriendly = true;
    float heightAdjust = 1.42f;  // m
    float sinAmplitude = 1.0f;
    float sinPeriod = 1.0f;  // rad/s
    int myMarkerId = -1;
    MinimapManager::MarkerType myMarkerType = MinimapManager::MarkerType::Collectable;
    engine::Handle<engine::Transform> _cachedTransform;
    engine::Handle<Motorcycle_Controller> _targetController;
    bool _gotTransform = false;
    engine::Handle<engine::Transform> _transform;

    // Stands on (or follows) the transform; addToMap makes a new map marker.
    void setTarget(engine::Transform* inTransform, bool holding, bool addToMap);
    void updateMarker(bool holding);
    // The vehicle it follows, if any.
    Motorcycle_Controller* targetVehicle() const { return _targetController.get(); }

    void update() override;
    void onTriggerEnter(engine::Collider* other) override;

private:
    void place();
    void setRendererOn(bool on);
};

class TriggerUp : public engine::ComponentOf<TriggerUp> {
public:
    int myMarkerId = -1;
    MinimapManager::MarkerType myMarkerType = MinimapManager::MarkerType::Collectable;
    bool _gotTransform = false;
    engine::Handle<engine::Transform> _transform;

    void start() override { myMarkerId = -1; }
    void update() override;
    void onTriggerEnter(engine::Collider* other) override;
};
