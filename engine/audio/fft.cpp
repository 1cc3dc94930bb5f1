/*
 * Turns a block of samples into band amplitudes: the samples are weighted by a window, transformed
 * in place, and the magnitudes scaled by the window's total weight. No state is kept between
 * calls; each spectrum allocates its own buffer.
 */
#include "engine/audio/fft.h"

#include <cmath>

namespace engine {
namespace {
constexpr double Pi = 3.14159265358979323846;
}

// n & (n - 1) clears the lowest set bit: 8 & 7 is 0, but 6 & 5 leaves 4. Zero would pass that
// test, so it is ruled out first.
bool isPowerOfTwo(size_t n) { return n != 0 && (n & (n - 1)) == 0; }

void fft(std::complex<float>* data, size_t n) {
    if (n < 2 || !isPowerOfTwo(n)) return;
    // Reorders the data by reversed index bits, which the in-place passes below need. j counts
    // with its carry running down from the top bit, so for n = 8 it goes 4, 2, 6, 1, 5, 3, 7; i <
    // j swaps each pair once.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(data[i], data[j]);
    }
    // Each pass joins pairs of finished transforms of len / 2 points into one of len. The twiddle
    // loop is outside the block loop, so each factor is computed once per pass.
    for (size_t len = 2; len <= n; len <<= 1) {
        // Twiddles in double: at 16384 points float recurrences drift by a visible fraction of a band.
        const double angle = -2.0 * Pi / double(len);
        for (size_t k = 0; k < len / 2; ++k) {
            const std::complex<float> w(float(std::cos(angle * double(k))), float(std::sin(angle * double(k))));
            for (size_t start = 0; start < n; start += len) {
                const std::complex<float> a = data[start + k];
                const std::complex<float> b = data[start + k + len / 2] * w;
                data[start + k] = a + b;
                data[start + k + len / 2] = a - b;
            }
        }
    }
}

float fftWindowWeight(FftWindow window, size_t i, size_t n) {
    if (n < 2) return 1.0f;
    // Dividing by n - 1 puts the last sample exactly at 1 and makes the window symmetric; the
    // check above keeps the divisor from being zero.
    const double x = double(i) / double(n - 1);  // 0 .. 1
    switch (window) {
        case FftWindow::Rectangular: return 1.0f;
        case FftWindow::Triangle: return float(1.0 - std::fabs(2.0 * x - 1.0));
        case FftWindow::Hamming: return float(0.54 - 0.46 * std::cos(2.0 * Pi * x));
        case FftWindow::Hanning: return float(0.5 - 0.5 * std::cos(2.0 * Pi * x));
        case FftWindow::Blackman: return float(0.42 - 0.5 * std::cos(2.0 * Pi * x) + 0.08 * std::cos(4.0 * Pi * x));
        case FftWindow::BlackmanHarris:
            return float(0.35875 - 0.48829 * std::cos(2.0 * Pi * x) + 0.14128 * std::cos(4.0 * Pi * x) -
                         0.01168 * std::cos(6.0 * Pi * x));
    }
    return 1.0f;
}

void spectrumOf(const float* samples, size_t bands, FftWindow window, float* out) {
    const size_t n = bands * 2;
    std::vector<std::complex<float>> buffer(n);
    double weightSum = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const float w = fftWindowWeight(window, i, n);
        weightSum += w;
        buffer[i] = std::complex<float>(samples[i] * w, 0.0f);
    }
    fft(buffer.data(), n);
    // The window's own gain is divided out so the reading is a tone's amplitude whatever the window.
    const float scale = weightSum > 0.0 ? float(2.0 / weightSum) : 0.0f;
    // For real input the upper half mirrors the lower, so only the lower is read. A tone's energy
    // is split between the two, hence the factor 2: amplitude A over 128 unweighted samples gives
    // a magnitude of 64A, and 64A * 2 / 128 = A.
    for (size_t k = 0; k < bands; ++k) out[k] = std::abs(buffer[k]) * scale;
}

int spectrumBandOf(float frequency, int bands, int sampleRate) {
    if (bands <= 0 || sampleRate <= 0) return 0;
    // With 512 bands at 48000 Hz, 1000 Hz gives 21.33 and so band 21; 24000 Hz gives 512 and is
    // held to the last band, 511.
    const int band = int(std::lround(double(frequency) * 2.0 * bands / sampleRate));
    return band < 0 ? 0 : (band >= bands ? bands - 1 : band);
}

}  // namespace engine
