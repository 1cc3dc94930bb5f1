#pragma once
// The city's run-time dressing, added once the city is built: the sky dome
// with its own camera, the city haze on the game camera, the minimap camera
// that draws the buildings flat, signs at the junctions that turn to the
// camera, knock-down signs in the lanes, and flashing arrow signs by the
// central junction. Last, the graphics presets get the city's materials and
// the stored preset is applied.

#include "engine/math/color.h"

namespace city_dressing {

// The layer only the sky camera draws.
inline constexpr int kSkyLayer = 29;
inline constexpr int kSignCount = 40;
inline constexpr int kKnockDownSignCount = 12;
inline constexpr int kHelpSignCount = 4;

// Horizon and zenith of the generated sky; the haze takes the horizon colour.
inline constexpr engine::Color kHorizon{0.78f, 0.84f, 0.90f, 1.0f};
inline constexpr engine::Color kZenith{0.18f, 0.40f, 0.78f, 1.0f};

}  // namespace city_dressing

// A build step of the city scene, after the city itself.
void buildCityDressing();
