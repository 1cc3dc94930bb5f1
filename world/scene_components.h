#pragma once
// Small components the city's templates carry: objects that hide or remove
// themselves, an edge wall that slides alongside the player, a spinner, and
// markers without behaviour. None of them is a world object of the grid.

#include "engine/math/vector3.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/transform.h"

class AIHandler;

// Removes its object's light and renderer, and itself, when it starts: an
// invisible marker (a launch target) that a template drew for its author.
class HideMesh : public engine::ComponentOf<HideMesh> {
public:
    void start() override;
};

// Removes its object when it is created while the player is in the garage.
class NotInGarage : public engine::ComponentOf<NotInGarage> {
public:
    void awake() override;
};

// Slides along one axis to stay level with the player's vehicle while the
// player is within 50 m of it: with matchX the object keeps its x and
// follows the player's z, with matchZ it keeps its z and follows x, with
// matchY it also rises to the player's height plus the offset. The city's
// edge walls are these, so the edge stops a car wherever it reaches it.
class SidePortal : public engine::ComponentOf<SidePortal> {
public:
    static constexpr float kFollowRange = 50.0f;  // m

    bool matchX = false, matchY = false, matchZ = false;
    bool doUpdate = false;
    engine::Vector3 offsetVector{0.0f, 1.0f, 0.0f};
    engine::Vector3 pv;
    engine::Handle<engine::Transform> pt, mt;

    void fixedUpdate() override;
    void update() override;
};

// Turns its object continuously: spinnyVec degrees per second about the
// local axes (4.28 about the vertical by default).
class RotateMe : public engine::ComponentOf<RotateMe> {
public:
    engine::Vector3 spinnyVec{0.0f, 4.28f, 0.0f};

    void start() override;
    void update() override;

private:
    // Its own Euler angles, so a spin past a pole does not jump.
    engine::Vector3 euler_;
};

// Markers the templates carry; no behaviour.
class AICrashHandler : public engine::ComponentOf<AICrashHandler> {
public:
    engine::Handle<AIHandler> SelfAIHandler;
};
class RotateToPlayer : public engine::ComponentOf<RotateToPlayer> {};
class WaterCollision : public engine::ComponentOf<WaterCollision> {};
class VeinNotify : public engine::ComponentOf<VeinNotify> {};
