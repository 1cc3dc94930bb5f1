#pragma once
// The smashable plane: a prop of three breakable parts (a left wing, a
// right wing and the body). Triggers around it (SmashyplaneTrigger, outside
// the parts, so breaking a part never hides them) break parts off when
// anything but a zombie drives into them while a player vehicle exists: a
// broken part becomes a free 10000 kg body with its collider on and its
// detail children hidden, and a CDestroy lets the world-object grid remove
// it once its cell has been out of range. Each trigger acts once; nothing
// persists.

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"

namespace engine {
class Collider;
}

class SmashyPlane : public engine::ComponentOf<SmashyPlane> {
public:
    static constexpr float kBrokenMass = 10000.0f;  // kg

    engine::Handle<engine::GameObject> leftWing, rightWing, body;
    bool leftWingSmashed = false, rightWingSmashed = false;
    // Leaves the body alone in smashMiddle; only the scene sets it.
    bool bodySmashed = false;

    void smashLeftWing();
    void smashRightWing();
    // Each wing not yet broken, then the body unless bodySmashed.
    void smashMiddle();

private:
    // Breaks one part; a part the grid has destroyed since is skipped.
    void flumph(engine::GameObject* go);
};

class SmashyplaneTrigger : public engine::ComponentOf<SmashyplaneTrigger> {
public:
    engine::Handle<SmashyPlane> myParent;
    bool isLeft = false, isRight = false, isBody = false;

    void onTriggerEnter(engine::Collider* other) override;
};
