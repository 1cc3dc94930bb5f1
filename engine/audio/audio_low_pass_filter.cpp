/*
 * Limits the filter's settings to their ranges and swaps NaN or infinity for the default, so audio
 * sources copy finite values into their voices.
 */
#include "engine/audio/audio_low_pass_filter.h"

#include <algorithm>
#include <cmath>

namespace engine {

void AudioLowPassFilter::setCutoffFrequency(float hertz) {
    cutoffFrequency_ = std::isfinite(hertz) ? std::clamp(hertz, 10.0f, 22000.0f) : LowPassCascade::DefaultCutoff;
}

void AudioLowPassFilter::setLowpassResonanceQ(float q) {
    lowpassResonanceQ_ = std::isfinite(q) ? std::clamp(q, 1.0f, 10.0f) : LowPassCascade::DefaultResonanceQ;
}

}  // namespace engine
