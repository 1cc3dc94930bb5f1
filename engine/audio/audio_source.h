#pragma once
// AudioSource: a component that plays a clip through the mixer.
//
// Transport calls (play, pause, stop...) reach the mixer at once and
// isPlaying() / time() answer for them straight away. Settings (volume, pitch,
// loop, spatial values, the object's low-pass filter, and the distance to the
// listener) reach it when the audio system updates the sources once per frame,
// and whenever the source starts playing.
//
// Like the engines game code is written for: playOnAwake starts the clip each
// time the source is enabled on an active object; disabling the source stops
// it; setting the clip (even the same one) stops and rewinds; play() restarts
// a playing source, resumes a paused one and starts a stopped one at its time.

#include <cstdint>
#include <vector>

#include "engine/audio/attenuation.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/mixer.h"
#include "engine/scene/component.h"

namespace engine {

class AudioListener;

class AudioSource : public ComponentOf<AudioSource> {
public:
    static constexpr float MaxPitch = 3.0f;

    AudioSource() = default;
    AudioSource(const AudioSource& other) = default;
    ~AudioSource() override;

    AudioClipPtr clip() const { return clip_; }
    void setClip(AudioClipPtr clip);

    // [0, 1].
    float volume() const { return volume_; }
    void setVolume(float volume);
    // [0, 3]: 2 plays twice as fast and an octave up. Reverse play is not supported.
    float pitch() const { return pitch_; }
    void setPitch(float pitch);
    bool loop() const { return loop_; }
    void setLoop(bool loop) { loop_ = loop; }
    bool playOnAwake() const { return playOnAwake_; }
    void setPlayOnAwake(bool play) { playOnAwake_ = play; }
    bool mute() const { return mute_; }
    void setMute(bool mute) { mute_ = mute; }
    // Plays on while AudioListener::pause is set (menu sounds over a paused game).
    bool ignoreListenerPause() const { return ignoreListenerPause_; }
    void setIgnoreListenerPause(bool ignore) { ignoreListenerPause_ = ignore; }
    bool ignoreListenerVolume() const { return ignoreListenerVolume_; }
    void setIgnoreListenerVolume(bool ignore) { ignoreListenerVolume_ = ignore; }

    // 0: heard the same everywhere; 1: fully attenuated by distance to the
    // listener; in between, a blend of the two gains.
    float spatialBlend() const { return spatialBlend_; }
    void setSpatialBlend(float blend);
    bool spatial() const { return spatialBlend_ > 0.0f; }
    void setSpatial(bool spatial) { setSpatialBlend(spatial ? 1.0f : 0.0f); }
    float minDistance() const { return minDistance_; }
    void setMinDistance(float distance);
    float maxDistance() const { return maxDistance_; }
    void setMaxDistance(float distance);
    AudioRolloffMode rolloffMode() const { return rolloffMode_; }
    void setRolloffMode(AudioRolloffMode mode) { rolloffMode_ = mode; }

    bool isPlaying() const;
    // Seconds into the clip.
    float time() const;
    void setTime(float seconds);

    // A disabled source (or one on an inactive object) does not play; that is logged once.
    void play();
    void playDelayed(float delaySeconds);
    void pause();
    void unPause();
    void stop();
    // Plays `clip` once over whatever the source plays, at volume() * volumeScale.
    void playOneShot(AudioClipPtr clip, float volumeScale = 1.0f);

    // The gain the source's settings and distance give right now (without the listener volume).
    float effectiveVolume() const;
    // Sends the settings to the mixer; the audio system calls it once per frame.
    void updateMixer();
    // The sources enabled on active objects, in enabling order.
    static const std::vector<AudioSource*>& enabledSources();
    // Settings of every enabled source to the mixer.
    static void updateAll();

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    // The mixer voice this source owns. Copies (instantiate) start without one.
    struct OwnedVoice {
        VoiceId id = 0;
        uint64_t epoch = 0;
        OwnedVoice() = default;
        OwnedVoice(const OwnedVoice&) {}
        OwnedVoice& operator=(const OwnedVoice&) { return *this; }
        ~OwnedVoice() { release(); }
        void release();
        bool valid() const;
    };

    VoiceId voice();
    VoiceParams params() const;
    bool canPlay();

    AudioClipPtr clip_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    bool playOnAwake_ = true;
    bool mute_ = false;
    bool ignoreListenerPause_ = false;
    bool ignoreListenerVolume_ = false;
    float spatialBlend_ = 0.0f;
    float minDistance_ = 1.0f;
    float maxDistance_ = 500.0f;
    AudioRolloffMode rolloffMode_ = AudioRolloffMode::Logarithmic;
    bool warnedDisabled_ = false;
    OwnedVoice voice_;
};

}  // namespace engine
