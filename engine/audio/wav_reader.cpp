#include "engine/audio/wav_reader.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace engine {
namespace {

uint16_t u16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t u32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
bool tagIs(const unsigned char* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

WavData fail(std::string why) {
    WavData d;
    d.error = std::move(why);
    return d;
}

constexpr uint16_t FormatPcm = 1;
constexpr uint16_t FormatFloat = 3;
constexpr uint16_t FormatExtensible = 0xFFFE;
// Rates above this are not sound a game plays; they are a corrupt header.
constexpr uint32_t MaxFrequency = 384000;
// Placeholder sizes of streamed files start here (0x7FFFF000 and up, 0xFFFFFFFF).
constexpr uint64_t StreamedSizeMark = 0x7FFFF000u;

float decodeSample(const unsigned char* p, uint16_t format, int bits) {
    if (format == FormatFloat) {
        if (bits == 32) {
            uint32_t v = u32(p);
            float f;
            std::memcpy(&f, &v, 4);
            // A NaN or infinity would poison every filter and the whole mix downstream.
            return std::isfinite(f) ? f : 0.0f;
        }
        uint64_t v = uint64_t(u32(p)) | (uint64_t(u32(p + 4)) << 32);
        double f;
        std::memcpy(&f, &v, 8);
        return std::isfinite(f) ? float(f) : 0.0f;
    }
    switch (bits) {
        case 8: return (float(p[0]) - 128.0f) / 128.0f;
        case 16: return float(int16_t(u16(p))) / 32768.0f;
        case 24: {
            int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
            return float(v) / 8388608.0f;
        }
        default: return float(double(int32_t(u32(p))) / 2147483648.0);
    }
}

}  // namespace

WavData readWav(const unsigned char* bytes, size_t size) {
    if (!bytes || size < 12) return fail("too short for a RIFF header");
    if (!tagIs(bytes, "RIFF") || !tagIs(bytes + 8, "WAVE")) return fail("not a RIFF/WAVE file");
    const uint64_t riffSize = u32(bytes + 4);
    if (riffSize < 4) return fail("RIFF size too small");
    // Writers that stream to a pipe cannot seek back, so they leave a huge
    // placeholder size (speech synthesisers writing to stdout do). Such a file
    // runs to its end; any other size past the end means a truncated file.
    const bool streamed = riffSize >= StreamedSizeMark && riffSize + 8 > size;
    if (riffSize + 8 > size && !streamed) return fail("file truncated: RIFF size exceeds the file");
    // Chunks start before `end`. Some writers count the RIFF size a few bytes
    // short; a chunk that starts inside it and is whole in the file is read,
    // as common decoders do.
    const size_t end = streamed ? size : size_t(riffSize + 8);

    bool haveFormat = false;
    uint16_t format = 0, channels = 0, blockAlign = 0, bits = 0;
    uint32_t frequency = 0;
    const unsigned char* data = nullptr;
    size_t dataSize = 0;
    bool dataStreamed = false;

    size_t pos = 12;
    while (pos < end) {
        if (size - pos < 8) return fail("truncated chunk header");
        const unsigned char* header = bytes + pos;
        const uint64_t chunkSize = u32(header + 4);
        const size_t body = pos + 8;
        if (chunkSize > size - body) {
            // Some writers take the header bytes off the placeholder for the data size; allow for that.
            if (streamed && tagIs(header, "data") && chunkSize >= StreamedSizeMark - 64) {
                data = bytes + body;
                dataSize = end - body;
                dataStreamed = true;
                break;
            }
            return fail("chunk '" + std::string(reinterpret_cast<const char*>(header), 4) +
                        "' runs past the end of the file");
        }
        if (tagIs(header, "fmt ")) {
            if (haveFormat) return fail("more than one fmt chunk");
            if (chunkSize < 16) return fail("fmt chunk too short");
            const unsigned char* f = bytes + body;
            format = u16(f);
            channels = u16(f + 2);
            frequency = u32(f + 4);
            blockAlign = u16(f + 12);
            bits = u16(f + 14);
            if (format == FormatExtensible) {
                if (chunkSize < 40 || u16(f + 16) < 22) return fail("extensible fmt chunk too short");
                // The sub-format GUID starts with the plain format code.
                format = u16(f + 24);
            }
            haveFormat = true;
        } else if (tagIs(header, "data")) {
            if (data) return fail("more than one data chunk");
            data = bytes + body;
            dataSize = size_t(chunkSize);
        }
        // Chunks are word aligned; a missing pad byte after the last chunk is tolerated.
        pos = body + size_t(chunkSize) + (chunkSize & 1);
    }

    if (!haveFormat) return fail("no fmt chunk");
    if (!data) return fail("no data chunk");
    if (format != FormatPcm && format != FormatFloat)
        return fail("unsupported sample format " + std::to_string(format));
    if (channels != 1 && channels != 2) return fail("unsupported channel count " + std::to_string(channels));
    if (frequency == 0 || frequency > MaxFrequency) return fail("bad sample rate " + std::to_string(frequency));
    // PCM of 8 to 32 bits sits left-justified in whole bytes (20-bit samples
    // in 3 bytes, the low 4 bits zero), so it reads by its container size.
    const bool bitsOk = format == FormatPcm ? (bits >= 8 && bits <= 32) : (bits == 32 || bits == 64);
    if (!bitsOk) return fail("unsupported sample size " + std::to_string(bits) + " bits");
    const size_t bytesPerSample = (bits + 7u) / 8u;
    const int containerBits = int(bytesPerSample * 8);
    if (blockAlign != channels * bytesPerSample) return fail("block align does not match channels and sample size");
    // A stream cut anywhere keeps its whole frames.
    if (dataStreamed) dataSize -= dataSize % blockAlign;
    if (dataSize % blockAlign != 0) return fail("data chunk is not a whole number of frames");

    WavData out;
    out.ok = true;
    out.channels = channels;
    out.frequency = int(frequency);
    const size_t count = dataSize / bytesPerSample;
    out.samples.resize(count);
    for (size_t i = 0; i < count; ++i) out.samples[i] = decodeSample(data + i * bytesPerSample, format, containerBits);
    return out;
}

}  // namespace engine
