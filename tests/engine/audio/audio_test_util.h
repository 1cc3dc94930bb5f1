/*
 * Makes clips of known level and measures interleaved stereo output, so that a test can compare a
 * gain with a number worked out by hand. Clip lengths are seconds times rate, cut down to whole
 * frames. WavBuilder is filled by setting its fields and appending samples; build() then wraps a
 * format chunk and a data chunk in a RIFF header. The chunk methods and riff() can also be called
 * separately to put together other layouts.
 */
#pragma once
// Signal and file builders shared by the audio tests.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace audio_test {

constexpr int Rate = 48000;
constexpr double Pi = 3.14159265358979323846;

// The phase starts at 0, so a one-second clip of a whole-number frequency holds whole periods and
// loops without a jump.
inline std::vector<float> sine(float frequency, float seconds, float amplitude = 0.5f, int rate = Rate) {
    std::vector<float> s(size_t(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i) s[i] = amplitude * float(std::sin(2.0 * Pi * frequency * double(i) / rate));
    return s;
}

inline engine::AudioClipPtr sineClip(float frequency, float seconds, float amplitude = 0.5f, int rate = Rate) {
    return engine::AudioClip::create("sine" + std::to_string(int(frequency)), sine(frequency, seconds, amplitude, rate),
                                     1, rate);
}

// A constant level: handy to read gains straight off the output.
inline engine::AudioClipPtr dcClip(float level, float seconds, int rate = Rate) {
    return engine::AudioClip::create("dc", std::vector<float>(size_t(seconds * rate), level), 1, rate);
}

// Covers fromFrame up to but not including toFrame, which is cut to the length of the buffer. An
// empty range gives 0 instead of dividing by zero.
inline double rms(const std::vector<float>& stereo, int channel, size_t fromFrame = 0, size_t toFrame = SIZE_MAX) {
    const size_t frames = stereo.size() / 2;
    toFrame = std::min(toFrame, frames);
    double sum = 0.0;
    size_t n = 0;
    for (size_t i = fromFrame; i < toFrame; ++i, ++n) sum += double(stereo[i * 2 + size_t(channel)]) * stereo[i * 2 + size_t(channel)];
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

// Index of the first frame whose left sample is not zero, or SIZE_MAX.
inline size_t firstSound(const std::vector<float>& stereo) {
    for (size_t i = 0; i < stereo.size() / 2; ++i)
        if (stereo[i * 2] != 0.0f) return i;
    return SIZE_MAX;
}

// A RIFF/WAVE image built by hand so each test can break exactly one field.
struct WavBuilder {
    uint16_t format = 1;
    uint16_t channels = 1;
    uint32_t rate = 48000;
    uint16_t bits = 16;
    // Negative means the value is computed; 0 and above are written as given, so a zero alignment
    // can be tested too.
    int blockAlignOverride = -1;
    std::vector<uint8_t> data;

    static void put16(std::vector<uint8_t>& b, uint16_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); }
    // Low byte first, as RIFF requires: 48000 is 0xBB80 and becomes 80 BB 00 00.
    static void put32(std::vector<uint8_t>& b, uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i))); }
    static void tag(std::vector<uint8_t>& b, const char* t) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(t[i]));
    }

    std::vector<uint8_t> fmtChunk() const {
        std::vector<uint8_t> c;
        tag(c, "fmt ");
        put32(c, 16);
        put16(c, format);
        put16(c, channels);
        put32(c, rate);
        // Bits are rounded up to whole bytes, so 12 bits take 2 and stereo 24-bit gives 2 * 3 = 6.
        // An override also changes the byte rate written next.
        const uint16_t align = blockAlignOverride >= 0 ? uint16_t(blockAlignOverride) : uint16_t(channels * ((bits + 7) / 8));
        put32(c, rate * align);
        put16(c, align);
        put16(c, bits);
        return c;
    }
    std::vector<uint8_t> dataChunk() const {
        std::vector<uint8_t> c;
        tag(c, "data");
        put32(c, uint32_t(data.size()));
        c.insert(c.end(), data.begin(), data.end());
        // RIFF chunks are padded to an even length, but the size field keeps the true one: 3 data
        // bytes give a size of 3 and 4 bytes written.
        if (data.size() & 1) c.push_back(0);
        return c;
    }
    static std::vector<uint8_t> riff(const std::vector<std::vector<uint8_t>>& chunks) {
        std::vector<uint8_t> body;
        tag(body, "WAVE");
        for (const auto& c : chunks) body.insert(body.end(), c.begin(), c.end());
        std::vector<uint8_t> out;
        tag(out, "RIFF");
        // The size leaves out the 8 bytes of tag and size themselves. With 4 data bytes it is 4 +
        // 24 + 12 = 40, in a file of 48 bytes.
        put32(out, uint32_t(body.size()));
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }
    std::vector<uint8_t> build() const { return riff({fmtChunk(), dataChunk()}); }

    // Appending does not touch format or bits; the caller has to set them to match the samples.
    void addPcm16(int16_t v) { put16(data, uint16_t(v)); }
    void addFloat(float f) { uint32_t v; std::memcpy(&v, &f, 4); put32(data, v); }
};

}  // namespace audio_test
