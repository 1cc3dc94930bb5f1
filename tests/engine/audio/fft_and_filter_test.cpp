/*
 * Tests the frequency side of the audio code: the spectrum read from a mixer, the FFT beneath such
 * work, and the low-pass filter. The mixer tests follow one path: create a voice, give it a clip
 * and settings, play it, pull frames, then look at the result. Each uses its own Mixer, so no
 * state passes between them. The filter is checked both by its computed response and by measuring
 * a tone sent through the mixer, and the two are compared at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/low_pass.h"
#include "engine/audio/mixer.h"
#include "engine/audio/fft.h"
#include "engine/core/log.h"
#include "tests/engine/audio/audio_test_util.h"

using namespace engine;
using namespace audio_test;

namespace {

// On equal values the first band wins, so a flat spectrum gives 0.
int peakBand(const std::vector<float>& s) { return int(std::max_element(s.begin(), s.end()) - s.begin()); }

// The spectrum of a sine source peaks in the band that contains its frequency.
TEST(Spectrum, SineSourcePeaksInItsBand) {
    struct Case {
        float frequency;
        int bands;
        FftWindow window;
    };
    const Case cases[] = {
        {1000, 64, FftWindow::Triangle},    {1000, 128, FftWindow::Triangle}, {1000, 1024, FftWindow::Triangle},
        {1000, 8192, FftWindow::Triangle},  {440, 512, FftWindow::Triangle},  {5000, 64, FftWindow::Triangle},
        {12000, 256, FftWindow::Triangle},  {1000, 64, FftWindow::Hanning},   {1000, 64, FftWindow::BlackmanHarris},
        {1000, 256, FftWindow::Rectangular},
    };
    for (const Case& c : cases) {
        Mixer mixer;
        VoiceId id = mixer.createVoice();
        VoiceParams p;
        p.loop = true;
        mixer.setClip(id, sineClip(c.frequency, 1.0f, 0.5f));
        mixer.setParams(id, p);
        mixer.play(id);
        // A band is rate / (2 * bands) wide, which takes 2 * bands samples to resolve. The largest
        // case, 8192 bands, needs 16384, so 20000 frames cover them all.
        mixer.mix(20000);
        std::vector<float> spectrum(size_t(c.bands));
        ASSERT_TRUE(mixer.getSpectrumData(spectrum.data(), c.bands, 0, c.window));
        const int expected = spectrumBandOf(c.frequency, c.bands, Rate);
        EXPECT_EQ(peakBand(spectrum), expected) << c.frequency << " Hz, " << c.bands << " bands";
        // Band centres are k * rate / (2 * bands): the expected band really contains the tone.
        const float width = float(Rate) / (2.0f * c.bands);
        EXPECT_LE(std::fabs(expected * width - c.frequency), width / 2) << c.frequency;
        // Scaled to the tone's amplitude, give or take the window's scalloping loss.
        EXPECT_GT(spectrum[size_t(expected)], 0.3f) << c.frequency << " Hz, " << c.bands << " bands";
        EXPECT_LT(spectrum[size_t(expected)], 0.55f);
    }
}

TEST(Spectrum, SilenceIsFlatAndBadRequestsLog) {
    Mixer mixer;
    mixer.mix(1000);
    // Filled with ones, so that the zeros expected below prove the call wrote to the buffer.
    std::vector<float> s(64, 1.0f);
    EXPECT_TRUE(mixer.getSpectrumData(s.data(), 64, 1, FftWindow::Triangle));
    EXPECT_EQ(*std::max_element(s.begin(), s.end()), 0.0f);
    // 32 and 16384 are the powers of two just outside the 64 to 8192 used above, and 100 is no
    // power of two. A refused request must still zero the buffer and log exactly one line.
    for (int bands : {32, 100, 16384}) {
        LogCapture log;
        std::vector<float> out(size_t(bands), 1.0f);
        EXPECT_FALSE(mixer.getSpectrumData(out.data(), bands, 0, FftWindow::Triangle));
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0.0f);
    }
    LogCapture log;
    // Channels count from 0, so 2 is one past the right channel.
    EXPECT_FALSE(mixer.getSpectrumData(s.data(), 64, 2, FftWindow::Triangle));
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(Spectrum, StereoChannelsAreSeparate) {
    std::vector<float> frames;
    auto left = sine(1000, 0.5f), right = sine(6000, 0.5f);
    // Interleaves the two tones, left sample first, as a two-channel clip expects. A mix-up of
    // channels would move the peak from the 1000 Hz band to the 6000 Hz one.
    for (size_t i = 0; i < left.size(); ++i) {
        frames.push_back(left[i]);
        frames.push_back(right[i]);
    }
    Mixer mixer;
    VoiceId id = mixer.createVoice();
    mixer.setClip(id, AudioClip::create("lr", frames, 2, Rate));
    mixer.play(id);
    mixer.mix(10000);
    std::vector<float> s(256);
    mixer.getSpectrumData(s.data(), 256, 0, FftWindow::Triangle);
    EXPECT_EQ(peakBand(s), spectrumBandOf(1000, 256, Rate));
    mixer.getSpectrumData(s.data(), 256, 1, FftWindow::Triangle);
    EXPECT_EQ(peakBand(s), spectrumBandOf(6000, 256, Rate));
}

TEST(Fft, MatchesADirectTransform) {
    const size_t n = 64;
    std::vector<std::complex<float>> x(n), direct(n);
    // Real and imaginary parts both carry a signal, so an error that stays hidden with purely real
    // input shows up.
    for (size_t i = 0; i < n; ++i) x[i] = {float(std::sin(0.3 * double(i)) + 0.1 * double(i % 5)), float(i % 3)};
    // The transform by its definition, with a negative exponent and no scaling. It has to be
    // finished before fft() runs, because that overwrites x with its result.
    for (size_t k = 0; k < n; ++k)
        for (size_t i = 0; i < n; ++i)
            direct[k] += x[i] * std::polar(1.0f, float(-2.0 * Pi * double(k * i) / double(n)));
    fft(x.data(), n);
    for (size_t k = 0; k < n; ++k) EXPECT_LT(std::abs(x[k] - direct[k]), 1e-3f) << k;
}

// Plays a sine through a fresh mixer and returns its level in decibels against the unfiltered
// tone. 0 means unchanged, about -6 half the amplitude and -20 a tenth.
double gainDb(float frequency, bool lowPass, float cutoff = LowPassCascade::DefaultCutoff, float q = 1.0f) {
    Mixer mixer;
    VoiceId id = mixer.createVoice();
    VoiceParams p;
    p.loop = true;
    p.lowPass = lowPass;
    p.lowPassCutoff = cutoff;
    p.lowPassResonanceQ = q;
    mixer.setClip(id, sineClip(frequency, 1.0f, 0.5f));
    mixer.setParams(id, p);
    mixer.play(id);
    auto out = mixer.mix(24000);
    // Skip the filter's settling; measure a whole number of periods' worth.
    return 20.0 * std::log10(rms(out, 0, 4000) / (0.5 / std::sqrt(2.0)));
}

TEST(LowPass, DefaultCutoffTakesAFiveKilohertzToneDownTwelveDecibels) {
    EXPECT_LE(gainDb(5000, true), -12.0);
    EXPECT_NEAR(gainDb(5000, false), 0.0, 0.1);
    // The pass band stays: low tones come through within a decibel.
    EXPECT_NEAR(gainDb(500, true), 0.0, 1.0);
    // An octave above the cutoff the tone must be down to a hundredth of its amplitude or less.
    EXPECT_LE(gainDb(10000, true), -40.0);
}

TEST(LowPass, ResponseFollowsTheCutoffAndResonance) {
    LowPassCascade f;
    f.configure(5000, 1, Rate);
    // response() gives a plain amplitude ratio, hence the 20 * log10. -3.01 dB is a ratio of 1 /
    // sqrt(2).
    EXPECT_NEAR(20 * std::log10(f.response(2500)), -3.01, 0.1);  // the corner, an octave below
    EXPECT_LE(20 * std::log10(f.response(5000)), -12.0);
    // The same object is configured again, and its response must follow the latest settings.
    f.configure(1000, 1, Rate);
    EXPECT_LE(20 * std::log10(f.response(1000)), -12.0);
    EXPECT_NEAR(20 * std::log10(f.response(100)), 0.0, 0.1);
    f.configure(5000, 4, Rate);
    EXPECT_GT(20 * std::log10(f.response(2500)), 6.0);  // resonance lifts the corner
    // Any resonance still leaves the cut-off well down.
    f.configure(5000, 10, Rate);
    EXPECT_LE(20 * std::log10(f.response(5000)), -12.0);
    // The mixer's path matches the design.
    EXPECT_NEAR(gainDb(1500, true, 3000), 20 * std::log10([] {
                    LowPassCascade g;
                    g.configure(3000, 1, Rate);
                    return g.response(1500);
                }()),
                0.2);
}

}  // namespace
