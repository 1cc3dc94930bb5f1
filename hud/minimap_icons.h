#pragma once
// The minimap's own widgets and the landmarks it shows.
//   MinimapTexture    the map: the map camera's picture drawn as a disc (a
//                     fan cut from the square texture, so no corner shows),
//                     which switches the map camera on while it is shown.
//   PlayerMinimapIcon the player's arrow in the centre: either it turns with
//                     the player's vehicle or the map turns under it.
//   MinimapIcon       a fixed landmark on the map; it registers again after
//                     its type's markers have been cleared (a race start, a
//                     scene load), so landmarks outlive the first race.

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_texture.h"

class MinimapCamera;
class MinimapManager;
class Motorcycle_Controller;

class MinimapTexture : public engine::ComponentOf<MinimapTexture, engine::UITexture> {
public:
    int segments = 64;

    void onEnable() override;
    void onDisable() override;
    void update() override;

protected:
    void fillGeometry(engine::UIGeometry& out) override;

private:
    void bindCamera();
    engine::Handle<MinimapCamera> bound_;
};

class PlayerMinimapIcon : public engine::ComponentOf<PlayerMinimapIcon> {
public:
    bool DoRotate = false;
    float AdjusmentFactor = 45.0f;  // degrees: the arrow sprite's own heading

    // a - 360 x floor(a / 360), less 360 from 180 up: within [-180, 180).
    static float FixAngle(float a);

    void start() override;
    void update() override;

private:
    void applyToCamera();
    engine::Handle<MinimapCamera> camera_;
    engine::Handle<Motorcycle_Controller> cachedVehicle_;
    engine::Handle<engine::Transform> cachedTransform_;
};

class MinimapIcon : public engine::ComponentOf<MinimapIcon> {
public:
    bool registered = false;
    int myID = -1;

    void lateUpdate() override;

private:
    int registeredClears_ = -1;
    engine::Handle<MinimapManager> registeredWith_;
};
