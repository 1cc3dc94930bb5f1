#pragma once
// AudioLowPassFilter: muffles the audio source on the same object while the
// filter is enabled. See low_pass.h for the response: the cut-off is where
// the stop band starts (a 5 kHz tone is about 24 dB down at the default
// 5000 Hz); the pass band ends an octave below it.

#include "engine/audio/low_pass.h"
#include "engine/scene/component.h"

namespace engine {

class AudioLowPassFilter : public ComponentOf<AudioLowPassFilter> {
public:
    float cutoffFrequency() const { return cutoffFrequency_; }
    // [10, 22000] Hz.
    void setCutoffFrequency(float hertz);
    float lowpassResonanceQ() const { return lowpassResonanceQ_; }
    // [1, 10]; 1 is flat.
    void setLowpassResonanceQ(float q);

    // Enabled on an active object.
    bool active() const { return isActiveAndEnabled(); }

private:
    float cutoffFrequency_ = LowPassCascade::DefaultCutoff;
    float lowpassResonanceQ_ = LowPassCascade::DefaultResonanceQ;
};

}  // namespace engine
