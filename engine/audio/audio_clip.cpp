/*
 * Builds immutable sound clips from raw samples, from WAV bytes in memory or from a file. Loading
 * a file ends in decoding its bytes, and every failure handled here logs a warning and returns a
 * silent clip, so callers get a usable pointer rather than null.
 */
#include "engine/audio/audio_clip.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/audio/wav_reader.h"
#include "engine/core/log.h"

namespace engine {
namespace {
constexpr int MaxFrequency = 384000;
// Ten minutes of 48 kHz stereo float is about 230 MB; anything larger is not a game sound.
constexpr std::uintmax_t MaxWavBytes = 256u * 1024u * 1024u;
}

AudioClip::AudioClip(std::string name, std::vector<float> samples, int channels, int frequency)
    : name_(std::move(name)), data_(std::move(samples)), channels_(channels), frequency_(frequency) {
    // Counts from data_, because samples has already been moved from. The division drops an
    // incomplete last frame (7 stereo samples make 3 frames), and the channel test avoids dividing
    // by zero.
    frames_ = channels_ > 0 ? data_.size() / size_t(channels_) : 0;
}

AudioClipPtr AudioClip::silent(std::string name) {
    return std::make_shared<const AudioClip>(std::move(name), std::vector<float>{}, 1, 48000);
}

AudioClipPtr AudioClip::create(std::string name, std::vector<float> samples, int channels, int frequency) {
    // This must come before the whole-frames test below, which divides by channels.
    if (channels != 1 && channels != 2) {
        Log::warning("AudioClip.create \"" + name + "\": channels must be 1 or 2; using a silent clip");
        return silent(std::move(name));
    }
    if (frequency <= 0 || frequency > MaxFrequency) {
        Log::warning("AudioClip.create \"" + name + "\": bad sample rate " + std::to_string(frequency) +
                     "; using a silent clip");
        return silent(std::move(name));
    }
    if (samples.size() % size_t(channels) != 0) {
        Log::warning("AudioClip.create \"" + name + "\": sample count is not whole frames; using a silent clip");
        return silent(std::move(name));
    }
    // A NaN or infinity would spread through every sum it is mixed into, so such samples become
    // silence.
    for (float& s : samples)
        if (!std::isfinite(s)) s = 0.0f;
    return std::make_shared<const AudioClip>(std::move(name), std::move(samples), channels, frequency);
}

AudioClipPtr AudioClip::decodeWav(const unsigned char* bytes, size_t size, std::string name, std::string_view source) {
    WavData wav = readWav(bytes, size);
    if (!wav.ok) {
        Log::warning("Bad WAV \"" + std::string(source) + "\": " + wav.error + "; using a silent clip");
        return silent(std::move(name));
    }
    // Skips the checks in create, so the channel count, rate and frame layout are taken as readWav
    // reports them.
    return std::make_shared<const AudioClip>(std::move(name), std::move(wav.samples), wav.channels, wav.frequency);
}

AudioClipPtr AudioClip::loadWav(const std::filesystem::path& path, std::string name) {
    // The file name without its extension stands in for a missing name: "music/garage.wav" becomes
    // "garage".
    if (name.empty()) name = path.stem().string();
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // The size is tested before the whole file is read into memory. If the size cannot be found,
    // the code carries on and lets the open below report a missing file, which keeps it to one
    // warning.
    if (!ec && size > MaxWavBytes) {
        Log::warning("Bad WAV \"" + path.string() + "\": file too large (" + std::to_string(size) +
                     " bytes); using a silent clip");
        return silent(std::move(name));
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::warning("Audio clip file missing: \"" + path.string() + "\"; using a silent clip");
        return silent(std::move(name));
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        Log::warning("Audio clip file unreadable: \"" + path.string() + "\"; using a silent clip");
        return silent(std::move(name));
    }
    return decodeWav(bytes.data(), bytes.size(), std::move(name), path.string());
}

}  // namespace engine
