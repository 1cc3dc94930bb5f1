#pragma once
// The audio backend in the frame loop. Once per frame, at the end of the
// frame (after every game callback and deferred destroy), it sends every
// enabled source's settings and distance to the mixer and lets the output
// advance. The mixer itself runs on the device's thread (or in the frame,
// for the null output).
//
// The lead creates it once at start:
//   Engine::addSystem(createAudioSystem(headless ? "null" : "device"));

#include <memory>
#include <string_view>

#include "engine/audio/audio_output.h"
#include "engine/scene/engine_system.h"

namespace engine {

class Mixer;

class AudioSystem : public EngineSystem {
public:
    AudioSystem(Mixer& mixer, std::unique_ptr<AudioOutput> output);
    ~AudioSystem() override;

    const char* name() const override { return "audio"; }
    void endOfFrame() override;
    void shutdown() override;

    Mixer& mixer() { return mixer_; }
    // Null after shutdown.
    AudioOutput* output() { return output_.get(); }

private:
    Mixer& mixer_;
    std::unique_ptr<AudioOutput> output_;
};

// "device": SDL's audio output (falling back to SDL's dummy driver, then to
// no output). "null": no SDL audio at all, the mixer advanced by frame time
// (--headless). "manual": no SDL audio and no advancing (tests pull the mixer).
// Anything else is logged and taken as "null". The system drives Mixer::main().
std::unique_ptr<AudioSystem> createAudioSystem(std::string_view mode);

// Every audio class-wide state back to start: listener volume and pause,
// the clip registry, and the main mixer's voices and output history.
void resetAudioStatics();

}  // namespace engine
