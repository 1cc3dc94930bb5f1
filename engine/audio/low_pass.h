#pragma once
// The low-pass filter's signal path, on plain stereo buffers.
//
// Our cut-off is where the stop band starts, not the -3 dB corner: the filter
// is a fourth-order (24 dB per octave) Butterworth made of two biquads whose
// corner sits one octave below the cut-off. At the cut-off itself a tone is
// about 24 dB down. That keeps the familiar default of 5000 Hz and makes it
// sound the way game scenes expect of it: clearly muffled, not merely dulled
// (a plain 2-pole at 5000 Hz leaves a 5 kHz tone within 3 dB).
// The resonance Q scales the second stage's Q: 1 is flat (Butterworth); above
// 1 a peak grows at the corner.

#include <cstddef>

namespace engine {

class LowPassCascade {
public:
    static constexpr float DefaultCutoff = 5000.0f;
    static constexpr float DefaultResonanceQ = 1.0f;
    // Corner frequency = cut-off * this.
    static constexpr float CornerRatio = 0.5f;

    // Recomputes the coefficients only when a value changed; keeps the state.
    void configure(float cutoffFrequency, float resonanceQ, int sampleRate);
    void reset();
    // In place, interleaved stereo.
    void process(float* stereo, size_t frames);
    // The designed magnitude response at a frequency (1 = unchanged).
    float response(float frequency) const;

private:
    struct Stage {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        float z1[2] = {0, 0};
        float z2[2] = {0, 0};
    };
    Stage stages_[2];
    float cutoff_ = -1.0f;
    float resonance_ = -1.0f;
    int rate_ = 0;
};

}  // namespace engine
