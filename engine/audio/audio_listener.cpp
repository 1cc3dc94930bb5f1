/*
 * Keeps the enabled listeners in a shared list whose last entry is the one that hears, and
 * forwards the class-wide volume, pause and analysis calls to the main mixer. Enabling puts a
 * listener at the back, and disabling or destroying it takes it out, so hearing falls back to the
 * one enabled before it. Audio sources ask for the hearing position when they work out their
 * distance gain.
 */
#include "engine/audio/audio_listener.h"

#include <algorithm>

#include "engine/audio/mixer.h"
#include "engine/core/log.h"
#include "engine/scene/transform.h"

namespace engine {
namespace {
std::vector<AudioListener*> g_listeners;  // enabled ones, in enabling order
bool g_warnedSeveral = false;
}  // namespace

float AudioListener::volume() { return Mixer::main().listenerVolume(); }
void AudioListener::setVolume(float volume) { Mixer::main().setListenerVolume(volume); }
bool AudioListener::pause() { return Mixer::main().listenerPaused(); }
void AudioListener::setPause(bool paused) { Mixer::main().setListenerPaused(paused); }

void AudioListener::getSpectrumData(float* samples, int count, int channel, FftWindow window) {
    Mixer::main().getSpectrumData(samples, count, channel, window);
}

void AudioListener::getSpectrumData(std::vector<float>& samples, int channel, FftWindow window) {
    Mixer::main().getSpectrumData(samples.data(), int(samples.size()), channel, window);
}

void AudioListener::getOutputData(std::vector<float>& samples, int channel) {
    // The mixer answers false for a channel other than 0 or 1, or for more samples than its
    // history holds; the caller then reads silence instead of the vector's old contents.
    if (!Mixer::main().getOutputData(samples.data(), int(samples.size()), channel))
        std::fill(samples.begin(), samples.end(), 0.0f);
}

AudioListener* AudioListener::current() { return g_listeners.empty() ? nullptr : g_listeners.back(); }

Vector3 AudioListener::hearingPosition() {
    AudioListener* listener = current();
    return listener ? listener->transform()->position() : Vector3();
}

// The listener list is left alone: it holds live components, which take themselves out when
// disabled or destroyed.
void AudioListener::resetStatics() {
    Mixer::main().setListenerPaused(false);
    Mixer::main().setListenerVolume(1.0f);
    g_warnedSeveral = false;
}

void AudioListener::onEnable() {
    // Erasing first keeps a listener in the list only once, and moves one that is enabled again to
    // the back, where current() looks.
    std::erase(g_listeners, this);
    g_listeners.push_back(this);
    if (g_listeners.size() > 1 && !g_warnedSeveral) {
        g_warnedSeveral = true;
        Log::warning("There are " + std::to_string(g_listeners.size()) +
                     " audio listeners in the scene; the one enabled last hears");
    }
}

void AudioListener::onDisable() { std::erase(g_listeners, this); }

// Scenes cleared without callbacks (test resets) still take their listeners out.
AudioListener::~AudioListener() { std::erase(g_listeners, this); }

}  // namespace engine
