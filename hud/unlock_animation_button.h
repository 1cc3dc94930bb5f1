#pragma once
// UnlockAnimationButton: a two-sprite vehicle carousel on a button. Every
// 1.5 s the sprite in front slides out to the left (to local x -250) while
// the other slides in from behind with a new vehicle; the two step through
// carSprites in opposite directions. The tweens run on unscaled time, so the
// carousel turns on the pause panel; they pause while the component is off.

#include <string>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine {
class UISprite;
}

class UnlockAnimationButton : public engine::ComponentOf<UnlockAnimationButton> {
public:
    // Sprite names of the vehicles, in the sprites' atlas.
    std::vector<std::string> carSprites;
    engine::Handle<engine::UISprite> sprite_1, sprite_2;
    int sprite1Index = 0;
    int sprite2Index = 1;
    engine::Vector3 startPos, behindPos;

    static constexpr float kSlideTime = 1.5f;
    static constexpr float kOutX = -250.0f;

    void start() override;
    void onEnable() override;
    void onDisable() override;

private:
    // One slide of a sprite, chained on its own completion.
    void step(bool first);
    void slide(engine::UISprite* sprite, float x, bool first);
    void showCar(engine::UISprite* sprite, int& index, int direction);
    bool reportedEmpty_ = false;
};
