#pragma once
// The "menus" atlas: the front-end screens' pictures, drawn in code — stars
// earned and not earned, a padlock, left and right arrows, a gear, a coin,
// and rounded boxes for buttons and panels (nine-sliced). The labels that
// show star rules draw ":star:" and ":nostar:" from it inline.

#include <string>

#include "engine/ui/ui_atlas.h"
#include "engine/ui/ui_label.h"

namespace menu_atlas {

// Sprite names.
inline constexpr const char* kStarOn = "star_on";
inline constexpr const char* kStarOff = "star_off";
inline constexpr const char* kPadlock = "padlock";
inline constexpr const char* kArrowLeft = "arrow_left";
inline constexpr const char* kArrowRight = "arrow_right";
inline constexpr const char* kGear = "gear";
inline constexpr const char* kCoin = "coin";
// White, so a sprite's colour tints it; nine-sliced.
inline constexpr const char* kBox = "box";

// Draws the atlas afresh; the screens' builder calls it once per start-up,
// so a restarted engine never meets textures of an earlier one.
void build();
// The atlas last built (built now when there is none).
const engine::UIAtlasPtr& atlas();
// ":star:" and ":nostar:" over the atlas.
const engine::UILabelSymbolsPtr& symbols();

}  // namespace menu_atlas
