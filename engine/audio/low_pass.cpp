/*
 * Designs and runs a stereo low-pass filter made of two biquad sections in series. configure()
 * turns cut-off and resonance into coefficients, process() filters a buffer with them, and
 * response() evaluates the same coefficients as a curve. Each section keeps delay values per
 * channel between calls, so consecutive chunks of one sound join without a seam; reset() is for
 * when a different sound begins.
 */
#include "engine/audio/low_pass.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace engine {
namespace {
constexpr double Pi = 3.14159265358979323846;
// Q of the two second-order sections of a fourth-order Butterworth.
constexpr double ButterworthQ1 = 0.54119610;
constexpr double ButterworthQ2 = 1.30656296;
}  // namespace

void LowPassCascade::configure(float cutoffFrequency, float resonanceQ, int sampleRate) {
    if (!std::isfinite(cutoffFrequency)) cutoffFrequency = DefaultCutoff;
    if (!std::isfinite(resonanceQ)) resonanceQ = DefaultResonanceQ;
    // The mixer calls this for each chunk, so unchanged values skip the trigonometry. The raw
    // arguments are compared, before any clamping.
    if (cutoffFrequency == cutoff_ && resonanceQ == resonance_ && sampleRate == rate_) return;
    cutoff_ = cutoffFrequency;
    resonance_ = resonanceQ;
    rate_ = sampleRate;
    const double rate = sampleRate > 0 ? sampleRate : 48000;
    // A cut-off of 5000 Hz gives a corner of 2500 Hz. At 48000 Hz the upper limit is 21600 Hz,
    // which keeps the corner below half the sample rate, where the design stops working.
    const double corner = std::clamp(double(cutoffFrequency) * CornerRatio, 10.0, 0.45 * rate);
    const double resonance = std::clamp(double(resonanceQ), 0.1, 10.0);
    // Only the second section takes the resonance: 1 keeps the flat Butterworth pair, 2 raises its
    // Q to about 2.61.
    const double qs[2] = {ButterworthQ1, ButterworthQ2 * resonance};
    const double w0 = 2.0 * Pi * corner / rate;
    const double cosw = std::cos(w0);
    for (int s = 0; s < 2; ++s) {
        const double alpha = std::sin(w0) / (2.0 * qs[s]);
        // The coefficients are all divided by a0 here, so process() needs no division per sample.
        const double a0 = 1.0 + alpha;
        Stage& st = stages_[s];
        st.b0 = (1.0 - cosw) / 2.0 / a0;
        st.b1 = (1.0 - cosw) / a0;
        st.b2 = st.b0;
        st.a1 = -2.0 * cosw / a0;
        st.a2 = (1.0 - alpha) / a0;
    }
}

void LowPassCascade::reset() {
    for (Stage& st : stages_)
        for (int c = 0; c < 2; ++c) st.z1[c] = st.z2[c] = 0.0f;
}

void LowPassCascade::process(float* stereo, size_t frames) {
    // The second section filters what the first has already written back to the buffer.
    for (Stage& st : stages_) {
        const float b0 = float(st.b0), b1 = float(st.b1), b2 = float(st.b2), a1 = float(st.a1), a2 = float(st.a2);
        for (int c = 0; c < 2; ++c) {
            float z1 = st.z1[c], z2 = st.z2[c];
            for (size_t i = 0; i < frames; ++i) {
                float& x = stereo[i * 2 + size_t(c)];
                const float y = b0 * x + z1;
                z1 = b1 * x - a1 * y + z2;
                z2 = b2 * x - a2 * y;
                // Written last: x refers to the buffer, and both delay updates above need the
                // unfiltered sample.
                x = y;
            }
            // A decaying tail would otherwise sink into denormals, which are very slow to compute with.
            if (std::fabs(z1) < 1e-15f) z1 = 0.0f;
            if (std::fabs(z2) < 1e-15f) z2 = 0.0f;
            st.z1[c] = z1;
            st.z2[c] = z2;
        }
    }
}

float LowPassCascade::response(float frequency) const {
    const double rate = rate_ > 0 ? rate_ : 48000;
    const std::complex<double> z = std::polar(1.0, -2.0 * Pi * frequency / rate);  // z^-1
    double gain = 1.0;
    for (const Stage& st : stages_) {
        const std::complex<double> num = st.b0 + st.b1 * z + st.b2 * z * z;
        const std::complex<double> den = 1.0 + st.a1 * z + st.a2 * z * z;
        // Sections in series multiply their gains. At 0 Hz numerator and denominator are both 2 *
        // (1 - cosw) / a0, so the gain there is exactly 1.
        gain *= std::abs(num / den);
    }
    return float(gain);
}

}  // namespace engine
