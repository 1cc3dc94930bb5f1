#pragma once
// The software mixer: voices (one per audio source) that play clips, mixed
// to interleaved float stereo at a fixed output rate.
//
// Two threads meet here. The main thread sends commands (play, stop, new
// parameters...) into a queue and reads each voice's status; whoever pulls
// the sound (the device callback, or a test calling mix) takes the queue,
// mixes without holding the lock, and publishes the voices' new status and
// the output history. The shared lock is held only to swap the queue and copy
// those small results, never while mixing.
//
// A voice's status answers at once after a command: until the puller has
// applied it, status() predicts the outcome (play -> playing, stop ->
// stopped at time 0) with the same rules the puller uses.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/low_pass.h"
#include "engine/audio/fft.h"

namespace engine {

using VoiceId = uint32_t;  // 0 is never a voice

enum class VoiceState : uint8_t {
    Stopped,
    Scheduled,  // playing after a delay that has not run out yet
    Playing,
    Paused,
};

// What the main thread decides about a voice each frame.
struct VoiceParams {
    // The source's volume times its distance attenuation; the listener volume
    // is applied by the mixer.
    float volume = 1.0f;
    // Playback speed; also shifts the tone. Limited to [0, MaxPitch].
    float pitch = 1.0f;
    bool loop = false;
    bool mute = false;
    bool ignoreListenerPause = false;
    bool ignoreListenerVolume = false;
    bool lowPass = false;
    float lowPassCutoff = LowPassCascade::DefaultCutoff;
    float lowPassResonanceQ = LowPassCascade::DefaultResonanceQ;
};

struct VoiceStatus {
    VoiceState state = VoiceState::Stopped;
    double time = 0.0;  // seconds into the clip
    // A scheduled voice counts as playing, as game code expects right after a delayed play.
    bool isPlaying() const { return state == VoiceState::Playing || state == VoiceState::Scheduled; }
};

class Mixer {
public:
    static constexpr int DefaultSampleRate = 48000;
    static constexpr float MaxPitch = 8.0f;
    // Output kept for spectrum and output reads: enough for the largest (8192-band) spectrum.
    static constexpr size_t HistoryFrames = 16384;
    static constexpr size_t MaxOneShotsPerVoice = 16;

    explicit Mixer(int sampleRate = DefaultSampleRate);
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // The mixer audio sources use; the audio system attaches a device to it.
    static Mixer& main();

    int sampleRate() const { return sampleRate_; }

    // --- main thread ---
    VoiceId createVoice();
    void destroyVoice(VoiceId id);
    // Stops the voice and rewinds it, even when the clip is the same one.
    void setClip(VoiceId id, AudioClipPtr clip);
    void setParams(VoiceId id, const VoiceParams& params);
    // Playing: restarts from the beginning. Paused: resumes. Stopped: starts
    // at its time (0 unless set). A delay counts output time, not clip time.
    void play(VoiceId id, double delaySeconds = 0.0);
    void pause(VoiceId id);
    void unPause(VoiceId id);
    // Also ends the voice's one-shots.
    void stop(VoiceId id);
    void setTime(VoiceId id, double seconds);
    // Plays a clip over whatever the voice plays, once, with the voice's
    // parameters times `volumeScale`; it ends by itself.
    void playOneShot(VoiceId id, AudioClipPtr clip, float volumeScale);
    VoiceStatus status(VoiceId id) const;
    bool hasVoice(VoiceId id) const;
    size_t voiceCount() const;
    // Commands sent but not yet taken by the puller.
    size_t pendingCommands() const;
    // Destroys every voice and clears the output history; voices made before
    // are no longer known (see epoch()).
    void clear();
    // Changes whenever clear() runs, so holders of voice ids know to make new ones.
    uint64_t epoch() const { return epoch_.load(); }

    // Every voice not marked ignoreListenerPause holds still while set.
    void setListenerPaused(bool paused) { listenerPaused_.store(paused); }
    bool listenerPaused() const { return listenerPaused_.load(); }
    void setListenerVolume(float volume);
    float listenerVolume() const { return listenerVolume_.load(); }

    // --- the puller (device callback or test) ---
    // Writes `frames` interleaved stereo frames, limited to [-1, 1].
    void mix(float* stereo, size_t frames);
    std::vector<float> mix(size_t frames);
    uint64_t framesMixed() const;

    // --- any thread ---
    // Spectrum of the newest 2 * bands output samples of a channel (0 left,
    // 1 right). Bands must be a power of two from 64 to 8192; otherwise, or
    // for another channel, logs and writes zeros, returning false.
    bool getSpectrumData(float* out, int bands, int channel, FftWindow window) const;
    // The newest `count` output samples of a channel, oldest first (count <= HistoryFrames).
    bool getOutputData(float* out, int count, int channel) const;

private:
    struct Transport {
        VoiceState state = VoiceState::Stopped;
        VoiceState resumeTo = VoiceState::Playing;
        double position = 0.0;      // clip frames
        int64_t delayFrames = 0;    // output frames left while scheduled
    };
    struct Command {
        enum class Type : uint8_t { Create, Destroy, SetClip, SetParams, Play, Pause, UnPause, Stop, SetTime, OneShot };
        explicit Command(Type t, VoiceId voice = 0) : type(t), id(voice) {}
        Type type;
        VoiceId id = 0;
        uint64_t serial = 0;
        AudioClipPtr clip;
        VoiceParams params;
        double value = 0.0;  // delay or time in seconds, or one-shot volume
    };
    struct ControlVoice {
        AudioClipPtr clip;
        Transport predicted;
        uint64_t lastSerial = 0;
        uint64_t appliedSerial = 0;
        VoiceStatus published;
        // Where this voice's queued parameters sit, while that queue is still pending.
        uint64_t paramsQueue = 0;
        size_t paramsSlot = 0;
    };
    struct OneShot {
        AudioClipPtr clip;
        double position = 0.0;
        float volume = 1.0f;
    };
    struct Voice {
        VoiceId id = 0;
        uint64_t appliedSerial = 0;
        AudioClipPtr clip;
        VoiceParams params;
        Transport transport;
        float gain = 0.0f;
        bool gainPrimed = false;
        bool filterWasOn = false;
        LowPassCascade filter;
        std::vector<OneShot> oneShots;
    };

    // The transport rules, shared by the prediction and the puller.
    void applyTransport(Transport& t, const Command& c, const AudioClip* clip) const;
    void send(Command c, ControlVoice* cv);  // lock held
    void command(Command c);                 // takes the lock
    void applyCommand(Command& c);
    Voice* findVoice(VoiceId id);
    void renderVoice(Voice& v, size_t frames, bool listenerPaused, float listenerVolume, float* out);
    void publish(const float* stereo, size_t frames);

    const int sampleRate_;
    float gainSmoothing_;

    mutable std::mutex mutex_;  // guards everything below up to renderMutex_
    std::vector<Command> pending_;
    std::unordered_map<VoiceId, ControlVoice> control_;
    VoiceId nextId_ = 1;
    uint64_t nextSerial_ = 1;
    uint64_t queueGeneration_ = 1;  // counts swaps of the pending queue
    std::vector<float> history_[2];
    size_t historyWrite_ = 0;
    uint64_t framesMixed_ = 0;

    std::mutex renderMutex_;  // one puller at a time; guards the puller's own state below
    std::vector<Command> working_;
    std::vector<Voice> voices_;  // sorted by id, so the mix order (and its rounding) never varies
    std::vector<float> voiceBuffer_;
    std::vector<float> chunkBuffer_;

    std::atomic<bool> listenerPaused_{false};
    std::atomic<float> listenerVolume_{1.0f};
    std::atomic<uint64_t> epoch_{1};
};

}  // namespace engine
