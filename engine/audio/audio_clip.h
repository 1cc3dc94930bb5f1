#pragma once
// A sound: mono or stereo float samples at a sample rate. A clip never changes
// after it is made, so the mixer thread and the game share it through a
// shared pointer without a lock; a source keeps its clip alive while it plays.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioClip;
using AudioClipPtr = std::shared_ptr<const AudioClip>;

class AudioClip {
public:
    // Samples are interleaved (left, right, left, ...) for stereo. Values
    // outside [-1, 1] are kept; the output stage limits the final mix.
    // Bad arguments (channels other than 1 or 2, a rate outside 1..384000 Hz,
    // a sample count that is not whole frames) log one line and give a
    // silent clip.
    static AudioClipPtr create(std::string name, std::vector<float> samples, int channels, int frequency);

    // An empty (zero-length) clip: the placeholder for anything that failed to load.
    static AudioClipPtr silent(std::string name);

    // Reads a RIFF/WAVE file: PCM 8, 16, 24 or 32-bit, or 32/64-bit float,
    // mono or stereo. A missing, bad or truncated file logs one line and
    // gives a silent clip.
    static AudioClipPtr loadWav(const std::filesystem::path& path, std::string name = {});
    // The same from bytes already in memory; `source` names them in the log line.
    static AudioClipPtr decodeWav(const unsigned char* bytes, size_t size, std::string name, std::string_view source);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    // Length in sample frames (one sample per channel each).
    size_t samples() const { return frames_; }
    float length() const { return frequency_ > 0 ? float(double(frames_) / frequency_) : 0.0f; }
    const std::vector<float>& data() const { return data_; }
    // True for the placeholder a failed load gives (and any zero-length clip).
    bool empty() const { return frames_ == 0; }

    // The sample at `frame` for channel 0 (left) or 1 (right); a mono clip
    // gives its one channel for both. No bounds check beyond the frame count.
    float sample(size_t frame, int channel) const {
        return data_[frame * size_t(channels_) + size_t(channels_ == 2 ? channel : 0)];
    }

    AudioClip(std::string name, std::vector<float> samples, int channels, int frequency);

private:
    std::string name_;
    std::vector<float> data_;
    int channels_ = 1;
    int frequency_ = 48000;
    size_t frames_ = 0;
};

}  // namespace engine
