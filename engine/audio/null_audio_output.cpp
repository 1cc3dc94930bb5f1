/*
 * Pulls the mixer from frame() by the elapsed time and discards the samples, so voices progress
 * without a device; with advance off, frame() does nothing and mixing is left to other callers.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/audio_output.h"
#include "engine/audio/mixer.h"

namespace engine {
namespace {

class NullAudioOutput : public AudioOutput {
public:
    NullAudioOutput(Mixer& mixer, bool advance) : mixer_(mixer), advance_(advance) {}

    std::string name() const override { return advance_ ? "null" : "manual"; }

    void frame(double seconds) override {
        if (!advance_ || paused_ || !std::isfinite(seconds) || seconds <= 0.0) return;
        // A long hitch (a debugger stop, a slow load) must not turn into seconds of mixing in one frame.
        seconds = std::min(seconds, 1.0);
        // Keeps the fraction of a frame between calls: at 44100 Hz, 0.125 s gives 5512.5, so 5512
        // are mixed now and 5513 next time.
        carry_ += seconds * mixer_.sampleRate();
        const size_t frames = size_t(carry_);
        carry_ -= double(frames);
        // Two floats per stereo frame; never shrinks, so steady frame times stop allocating.
        buffer_.resize(std::max(buffer_.size(), frames * 2));
        mixer_.mix(buffer_.data(), frames);
    }

    void setPaused(bool paused) override { paused_ = paused; }

private:
    Mixer& mixer_;
    bool advance_;
    bool paused_ = false;
    double carry_ = 0.0;
    std::vector<float> buffer_;
};

}  // namespace

std::unique_ptr<AudioOutput> makeNullAudioOutput(Mixer& mixer, bool advanceWithFrames) {
    return std::make_unique<NullAudioOutput>(mixer, advanceWithFrames);
}

}  // namespace engine
