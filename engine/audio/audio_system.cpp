/*
 * Drives audio at the end of each frame: the sources' settings go to the mixer, then the output
 * learns the pause state and the frame time. The factory picks the output by mode name and binds
 * it to the main mixer. After shutdown the output is gone, but frames still update the sources.
 */
#include "engine/audio/audio_system.h"

#include <string>

#include "engine/audio/audio_clips.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/mixer.h"
#include "engine/core/log.h"
#include "engine/scene/application.h"
#include "engine/scene/time.h"

namespace engine {

AudioSystem::AudioSystem(Mixer& mixer, std::unique_ptr<AudioOutput> output)
    : mixer_(mixer), output_(std::move(output)) {}

AudioSystem::~AudioSystem() { shutdown(); }

void AudioSystem::endOfFrame() {
    // Comes before the output's frame, so an output that mixes there already hears this frame's
    // settings.
    AudioSource::updateAll();
    if (!output_) return;
    output_->setPaused(Application::isPaused());
    output_->frame(double(Time::unscaledDeltaTime()));
}

void AudioSystem::shutdown() { output_.reset(); }

std::unique_ptr<AudioSystem> createAudioSystem(std::string_view mode) {
    Mixer& mixer = Mixer::main();
    std::unique_ptr<AudioOutput> output;
    if (mode == "device") {
        output = openDeviceAudioOutput(mixer);
    } else if (mode == "manual") {
        output = makeNullAudioOutput(mixer, false);
    } else {
        if (mode != "null") Log::warning("Audio: unknown output \"" + std::string(mode) + "\"; using null");
        output = makeNullAudioOutput(mixer, true);
    }
    return std::make_unique<AudioSystem>(mixer, std::move(output));
}

void resetAudioStatics() {
    AudioListener::resetStatics();
    AudioClips::resetStatics();
    // Clearing also raises the mixer's epoch, which is how surviving sources notice that their
    // voice ids are dead.
    Mixer::main().clear();
}

}  // namespace engine
