#pragma once
// OverlayHandler: a full-screen tinted texture on the HUD that fades in while
// something happens to the player's vehicle in a race and fades out after:
//   boost         the vehicle is boosting
//   driftOffroad  drifting with a wheel on a surface tagged "Road"
//   driftRoad     drifting with a wheel on any other surface
//   smash, highlight  the player's racer is in its crash cinematic
// (the names of the two drift kinds are the other way round from what they
// light on; scenes rely on the mapping, so it stays).
// Intensity rises at onSpeed and falls at offSpeed per second of unscaled
// time, within 0..maxtime; the colour is onColor by the intensity plus
// randomColor by a sine pulse. highlight overlays (and forceHighlight ones)
// drive the texture's alpha instead. Outside a playing race it is off.

#include "engine/math/color.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"
#include "races/race_handler.h"

namespace engine {
class UITexture;
}

class OverlayHandler : public engine::ComponentOf<OverlayHandler> {
public:
    enum class OverlayType { boost = 0, driftOffroad = 1, driftRoad = 2, smash = 3, highlight = 4 };

    OverlayType myType = OverlayType::boost;
    engine::Handle<engine::UITexture> myTexture;  // taken from the same object when it starts
    engine::Handle<engine::GameObject> subObject;
    engine::Color onColor{1.0f, 1.0f, 1.0f, 1.0f};  // the texture's colour when it starts
    engine::Color randomColor{0.0f, 0.0f, 0.0f, 0.0f};
    float maxtime = 1.0f;
    float onSpeed = 0.4f, offSpeed = 0.2f;  // per second
    float sinSpeed = 8.0f;                  // radians per second
    bool instantOn = false;
    bool forceHighlight = false;
    float currentTime = 0.0f;

    // Whether this overlay's event is happening now.
    bool eventOn() const;

    void start() override;
    void update() override;

private:
    void switchOff();
    float lastTime_ = -1.0f;
    RaceHandler::RaceState lastState_ = RaceHandler::RaceState::INIT;
};
