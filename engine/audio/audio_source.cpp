/*
 * Turns a source's settings and transport calls into commands for one mixer voice. The voice is
 * made on the first play, one-shot or seek and remembers the mixer's epoch, so after the mixer is
 * cleared the old id counts as stale and the next such call makes a new voice. Settings are only
 * stored here; they go out as one parameter block when a sound starts and from updateAll for the
 * enabled sources. The lifecycle callbacks keep the shared list of enabled sources.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_low_pass_filter.h"
#include "engine/core/log.h"
#include "engine/scene/transform.h"

namespace engine {
namespace {
std::vector<AudioSource*> g_enabled;

// NaN compares false with both limits and would pass straight through std::clamp, so the setters
// replace non-finite values first.
float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
}  // namespace

// ---------------------------------------------------------------- voice

void AudioSource::OwnedVoice::release() {
    // A voice from an older epoch went with the clear, so its id is only forgotten.
    if (valid()) Mixer::main().destroyVoice(id);
    id = 0;
}

bool AudioSource::OwnedVoice::valid() const { return id != 0 && epoch == Mixer::main().epoch(); }

VoiceId AudioSource::voice() {
    if (!voice_.valid()) {
        // A mixer cleared under us (test reset) took the old voice with it.
        Mixer& mixer = Mixer::main();
        voice_.epoch = mixer.epoch();
        voice_.id = mixer.createVoice();
        // Settings and clip go out before the id is returned, because the mixer ignores a play on
        // a voice that has no clip.
        mixer.setParams(voice_.id, params());
        if (clip_) mixer.setClip(voice_.id, clip_);
    }
    return voice_.id;
}

AudioSource::~AudioSource() {
    std::erase(g_enabled, this);
}

// ---------------------------------------------------------------- settings

void AudioSource::setClip(AudioClipPtr clip) {
    clip_ = std::move(clip);
    // Without a voice there is nothing to tell the mixer; voice() sends the stored clip when it
    // makes one.
    if (voice_.valid()) Mixer::main().setClip(voice_.id, clip_);
}

void AudioSource::setVolume(float volume) { volume_ = std::clamp(finiteOr(volume, 0.0f), 0.0f, 1.0f); }
void AudioSource::setPitch(float pitch) { pitch_ = std::clamp(finiteOr(pitch, 1.0f), 0.0f, MaxPitch); }
void AudioSource::setSpatialBlend(float blend) { spatialBlend_ = std::clamp(finiteOr(blend, 0.0f), 0.0f, 1.0f); }
void AudioSource::setMinDistance(float distance) { minDistance_ = std::max(finiteOr(distance, 1.0f), 0.0f); }
void AudioSource::setMaxDistance(float distance) { maxDistance_ = std::max(finiteOr(distance, 500.0f), 0.0f); }

float AudioSource::effectiveVolume() const {
    if (spatialBlend_ <= 0.0f || !gameObject()) return volume_;
    const float distance = Vector3::distance(transform()->position(), AudioListener::hearingPosition());
    const float attenuation = distanceAttenuation(distance, minDistance_, maxDistance_, rolloffMode_);
    // Blends between a gain of 1 and the attenuation. With volume 0.8, attenuation 0.25 and blend
    // 0.5 the gain is 0.8 * (1 - 0.75 * 0.5) = 0.5.
    return volume_ * (1.0f + (attenuation - 1.0f) * spatialBlend_);
}

VoiceParams AudioSource::params() const {
    VoiceParams p;
    p.volume = effectiveVolume();
    p.pitch = pitch_;
    p.loop = loop_;
    p.mute = mute_;
    p.ignoreListenerPause = ignoreListenerPause_;
    p.ignoreListenerVolume = ignoreListenerVolume_;
    if (gameObject()) {
        // Looked up on each call, so adding, removing or disabling the filter component takes
        // effect with the next parameter block.
        if (const AudioLowPassFilter* filter = getComponent<AudioLowPassFilter>(); filter && filter->active()) {
            p.lowPass = true;
            p.lowPassCutoff = filter->cutoffFrequency();
            p.lowPassResonanceQ = filter->lowpassResonanceQ();
        }
    }
    return p;
}

void AudioSource::updateMixer() {
    if (voice_.valid()) Mixer::main().setParams(voice_.id, params());
}

const std::vector<AudioSource*>& AudioSource::enabledSources() { return g_enabled; }

void AudioSource::updateAll() {
    for (AudioSource* source : g_enabled) source->updateMixer();
}

// ---------------------------------------------------------------- transport

bool AudioSource::canPlay() {
    if (isActiveAndEnabled()) return true;
    if (!warnedDisabled_) {
        warnedDisabled_ = true;
        Log::warning("Can not play a disabled audio source" + (gameObject() ? " on \"" + name() + "\"" : std::string()));
    }
    return false;
}

void AudioSource::play() { playDelayed(0.0f); }

void AudioSource::playDelayed(float delaySeconds) {
    if (!canPlay()) return;
    const VoiceId id = voice();
    // Sent ahead of the play, so the first mixed samples use the current settings and distance,
    // not those of the last frame update.
    Mixer::main().setParams(id, params());
    Mixer::main().play(id, std::isfinite(delaySeconds) ? std::max(delaySeconds, 0.0f) : 0.0);
}

void AudioSource::pause() {
    if (voice_.valid()) Mixer::main().pause(voice_.id);
}

void AudioSource::unPause() {
    if (voice_.valid()) Mixer::main().unPause(voice_.id);
}

void AudioSource::stop() {
    if (voice_.valid()) Mixer::main().stop(voice_.id);
}

void AudioSource::playOneShot(AudioClipPtr clip, float volumeScale) {
    if (!clip || !canPlay()) return;
    const VoiceId id = voice();
    Mixer::main().setParams(id, params());
    Mixer::main().playOneShot(id, std::move(clip), volumeScale);
}

bool AudioSource::isPlaying() const { return voice_.valid() && Mixer::main().status(voice_.id).isPlaying(); }

float AudioSource::time() const { return voice_.valid() ? float(Mixer::main().status(voice_.id).time) : 0.0f; }

// Makes the voice if needed, so a time set before the first play is kept and play() starts from
// there.
void AudioSource::setTime(float seconds) { Mixer::main().setTime(voice(), finiteOr(seconds, 0.0f)); }

// ---------------------------------------------------------------- lifecycle

void AudioSource::onEnable() {
    if (std::find(g_enabled.begin(), g_enabled.end(), this) == g_enabled.end()) g_enabled.push_back(this);
    if (playOnAwake_ && clip_) play();
}

void AudioSource::onDisable() {
    std::erase(g_enabled, this);
    // Stopping also rewinds and drops one-shots, but the voice is kept for the next enable.
    if (voice_.valid()) Mixer::main().stop(voice_.id);
}

void AudioSource::onDestroy() {
    std::erase(g_enabled, this);
    // Releases the voice at once instead of waiting for the component's memory to be freed; the
    // destructor then finds id 0 and does nothing.
    voice_.release();
}

}  // namespace engine
