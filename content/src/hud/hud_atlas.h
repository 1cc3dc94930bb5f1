#pragma once
// The "hud" atlas: every sprite the HUD draws, generated in code once per
// run: the minimap's marker sprites under the names of the marker-sprite
// enumeration, the map's rim and the player's arrow, the driving and action
// buttons, the boost button's ring and number sprites, the boost gauge, the
// speed dial, the opponent marker and one picture per catalogue vehicle.
// Also the vignette texture of the race overlays.

#include <memory>
#include <string>
#include <vector>

#include "engine/render/texture.h"
#include "engine/ui/ui_atlas.h"

namespace hud_atlas {

inline constexpr const char* kName = "hud";

// Built on first use.
const engine::UIAtlasPtr& atlas();
// The vignette the race overlays tint: clear in the middle, opaque at the edges.
const std::shared_ptr<engine::Texture2D>& vignette();

// Sprite names the layout refers to.
inline constexpr const char* kRim = "minimap_rim";
inline constexpr const char* kArrow = "minimap_arrow";
inline constexpr const char* kMapShadow = "minimap_shadow";
inline constexpr const char* kGaugeFrame = "gauge_frame";
inline constexpr const char* kGaugeFill = "gauge_fill";
inline constexpr const char* kDialBack = "dial_back";
inline constexpr const char* kDialArc = "dial_arc";
inline constexpr const char* kOpponentMarker = "opponent_marker";
inline constexpr const char* kPanel = "panel";
inline constexpr const char* kHintArrow = "hint_arrow";

// "btn_" + the button's picture: left, right, gas, brake, handbrake, nos,
// pause, reset, camera, garage, zoom_in, zoom_out.
std::string button(const std::string& picture);
// The boost button's ring (0..3 thirds lit) and number sprites.
std::vector<std::string> nosRings();
std::vector<std::string> nosNumbers();
// One picture per catalogue vehicle, by id.
std::vector<std::string> carIcons();

}  // namespace hud_atlas
