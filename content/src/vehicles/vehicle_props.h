#pragma once
// What the city holds for its vehicles: the catalogue, the two start points
// of free play, the fences by the start road that dent, the mud patches by
// the lake and the bobbing start marker. The numbers are in city_layout's
// frame (metres, y up).

#include "engine/math/vector3.h"

namespace vehicle_props {

// Free play starts here, on the outer lane of straight streets, heading +x
// ("start_stunt", the stunt level) or +z ("start_drift").
inline constexpr engine::Vector3 kStuntStart{310.0f, 0.1f, 494.5f};
inline constexpr engine::Vector3 kDriftStart{305.5f, 0.1f, 320.0f};

// The fence: ten sections along the verge on the right of the start road.
inline constexpr int kFenceSections = 10;
inline constexpr float kFenceSectionLength = 10.0f;
inline constexpr engine::Vector3 kFenceStart{330.0f, 0.0f, 489.4f};

// Two mud flats in corners of the lake, at ground level.
inline constexpr float kMudSize = 40.0f;
inline constexpr float kMudTile = 5.0f;

// Builds all of it into the current scene.
void placeVehicleProps();

}  // namespace vehicle_props
