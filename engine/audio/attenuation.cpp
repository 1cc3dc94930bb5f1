/*
 * Turns a listener's distance into a gain, after forcing both limits to be finite, non-negative
 * and in order.
 */
#include "engine/audio/attenuation.h"

#include <algorithm>
#include <cmath>

namespace engine {

float distanceAttenuation(float distance, float minDistance, float maxDistance, AudioRolloffMode mode) {
    if (!std::isfinite(distance)) return 0.0f;
    const float minD = std::isfinite(minDistance) ? std::max(minDistance, 0.0f) : 0.0f;
    const float maxD = std::isfinite(maxDistance) ? std::max(maxDistance, minD) : minD;
    if (distance <= minD) return 1.0f;
    switch (mode) {
        case AudioRolloffMode::Linear:
            if (distance >= maxD || maxD <= minD) return 0.0f;
            // With limits 2 and 10, distance 4 gives 1 - 2 / 8 = 0.75.
            return 1.0f - (distance - minD) / (maxD - minD);
        case AudioRolloffMode::Logarithmic:
            // With the same limits, distance 5 gives 0.4, and 10 or more stays at 0.2.
            return std::min(distance, maxD) > 0.0f ? minD / std::min(distance, maxD) : 1.0f;
    }
    return 1.0f;
}

}  // namespace engine
