#pragma once
// Distance attenuation of spatial sources.

namespace engine {

enum class AudioRolloffMode {
    // Inverse distance (min / distance) past the minimum distance, held at its
    // value at the maximum distance: far sounds stay faintly audible.
    Logarithmic,
    // Straight line from full volume at the minimum to silence at the maximum.
    Linear,
};

// Gain in [0, 1] for a listener `distance` metres away.
float distanceAttenuation(float distance, float minDistance, float maxDistance, AudioRolloffMode mode);

}  // namespace engine
