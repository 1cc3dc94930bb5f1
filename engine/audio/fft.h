#pragma once
// Spectrum analysis of the mixed output: a radix-2 FFT and the windows a game
// asks for. Band k of an n-band spectrum is centred on k * rate / (2n) Hz and
// spans half a band either side, so a tone sits in band round(f * 2n / rate).

#include <complex>
#include <cstddef>
#include <vector>

namespace engine {

enum class FftWindow { Rectangular, Triangle, Hamming, Hanning, Blackman, BlackmanHarris };

// In-place forward transform; `n` must be a power of two.
void fft(std::complex<float>* data, size_t n);

// The window's weight for sample i of n.
float fftWindowWeight(FftWindow window, size_t i, size_t n);

// Magnitudes of the first `bands` bins of the windowed transform of the
// 2 * bands newest samples in `samples` (oldest first). Scaled so that a sine
// of amplitude A centred on a band reads A there. `bands` must be a power of two.
void spectrumOf(const float* samples, size_t bands, FftWindow window, float* out);

// The band a frequency falls in for a spectrum of `bands` bands at `sampleRate`.
int spectrumBandOf(float frequency, int bands, int sampleRate);

bool isPowerOfTwo(size_t n);

}  // namespace engine
