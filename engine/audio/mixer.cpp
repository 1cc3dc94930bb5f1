/*
 * Mixes voices into interleaved stereo, with a control side and a puller that meet at a command
 * queue. A control call updates a predicted transport under mutex_ and queues a command; mix()
 * takes the whole queue, applies it to its own voice list, renders in chunks and publishes the
 * resulting states. Serial numbers tell status() whether the prediction or the published state is
 * the newer. renderMutex_ is taken before mutex_, and mutex_ is not held while rendering, so an
 * ordinary control call does not wait for a render.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"

namespace engine {
namespace {
// Mixing works in small chunks so the per-voice scratch stays in cache and never grows.
constexpr size_t ChunkFrames = 256;
// Volume changes glide over about this long instead of stepping, which would click.
constexpr double GainSmoothingSeconds = 0.005;
// With nobody pulling (no device, no test), the main thread applies the queue
// itself past this size so it cannot grow without bound.
constexpr size_t MaxPendingCommands = 4096;

float clampPitch(float pitch) {
    if (!std::isfinite(pitch)) return 1.0f;
    return std::clamp(pitch, 0.0f, Mixer::MaxPitch);
}
// There is no upper limit: volumes above 1 amplify, and the limiter in mix() catches the peaks.
float cleanVolume(float v) { return std::isfinite(v) ? std::max(v, 0.0f) : 0.0f; }

// Adds `frames` frames of the clip, starting at `position` and advancing by
// `step` clip frames per output frame, into `out`. Returns true when a
// non-looping clip ran out; the position is then meaningless.
bool renderClip(const AudioClip& clip, double& position, double step, bool loop, float gain, float* out,
                size_t frames) {
    const size_t length = clip.samples();
    // An empty looping clip plays silence forever rather than spinning on its wrap.
    if (length == 0) return !loop;
    const double end = double(length);
    const float* data = clip.data().data();
    const bool stereo = clip.channels() == 2;
    for (size_t i = 0; i < frames; ++i) {
        // Tested before reading, because a seek can leave the position exactly at the clip's end.
        if (position >= end) {
            if (!loop) return true;
            // fmod, not a single subtraction, since a large step on a short clip can pass several
            // lengths: 250 in a clip of 100 becomes 50.
            position = std::fmod(position, end);
        }
        const size_t i0 = size_t(position);
        const float frac = float(position - double(i0));
        size_t i1 = i0 + 1;
        // The last frame's neighbour is the first one when looping, which joins the seam, and
        // otherwise itself, so nothing past the end is read. Position 10.25 mixes three quarters
        // of frame 10 with a quarter of frame 11.
        if (i1 >= length) i1 = loop ? 0 : i0;
        float l, r;
        if (stereo) {
            l = data[i0 * 2] + (data[i1 * 2] - data[i0 * 2]) * frac;
            r = data[i0 * 2 + 1] + (data[i1 * 2 + 1] - data[i0 * 2 + 1]) * frac;
        } else {
            l = r = data[i0] + (data[i1] - data[i0]) * frac;
        }
        // Added, not stored, because the voice's clip and its one-shots share one buffer.
        out[i * 2] += l * gain;
        out[i * 2 + 1] += r * gain;
        position += step;
    }
    // Tested again after the last step, so a clip that ends right at a chunk's edge stops now and
    // not one chunk later.
    if (position >= end) {
        if (!loop) return true;
        position = std::fmod(position, end);
    }
    return false;
}
}  // namespace

Mixer::Mixer(int sampleRate) : sampleRate_(sampleRate > 0 ? sampleRate : DefaultSampleRate) {
    // The share of the remaining gap closed per frame. 0.005 s is 240 frames at 48000 Hz, which
    // gives about 0.0042, so a volume step is some 63% done after 240 frames.
    gainSmoothing_ = float(1.0 - std::exp(-1.0 / (GainSmoothingSeconds * sampleRate_)));
    // Full size from the start, so reading before anything was mixed gives zeros.
    history_[0].assign(HistoryFrames, 0.0f);
    history_[1].assign(HistoryFrames, 0.0f);
    voiceBuffer_.resize(ChunkFrames * 2);
}

Mixer& Mixer::main() {
    // Never destroyed: sources in scenes torn down at exit still release their voices into it.
    static Mixer* mixer = new Mixer;
    return *mixer;
}

// ---------------------------------------------------------------- transport

void Mixer::applyTransport(Transport& t, const Command& c, const AudioClip* clip) const {
    using T = Command::Type;
    // Both sides run this switch, the control side on its prediction and the puller on the real
    // transport, so the two follow the same rules.
    switch (c.type) {
        case T::SetClip: t = Transport{}; break;
        case T::Play: {
            if (!clip) break;
            // Only a running or waiting voice restarts. A stopped or paused one keeps its
            // position, which lets a seek before play count and lets play resume a pause.
            if (t.state == VoiceState::Playing || t.state == VoiceState::Scheduled) t.position = 0.0;
            const double delay = std::isfinite(c.value) ? std::max(c.value, 0.0) : 0.0;
            // Half a second at 48000 Hz is 24000 frames; a delay that rounds to no frames starts
            // at once.
            t.delayFrames = int64_t(std::llround(delay * sampleRate_));
            t.state = t.delayFrames > 0 ? VoiceState::Scheduled : VoiceState::Playing;
            break;
        }
        case T::Pause:
            if (t.state == VoiceState::Playing || t.state == VoiceState::Scheduled) {
                // Remembers whether the voice was playing or still waiting, so unpausing a
                // scheduled voice continues its remaining delay.
                t.resumeTo = t.state;
                t.state = VoiceState::Paused;
            }
            break;
        case T::UnPause:
            if (t.state == VoiceState::Paused) t.state = t.resumeTo;
            break;
        case T::Stop:
            t.state = VoiceState::Stopped;
            t.position = 0.0;
            t.delayFrames = 0;
            break;
        case T::SetTime: {
            const double seconds = std::isfinite(c.value) ? std::max(c.value, 0.0) : 0.0;
            // The position counts clip frames, not output frames, and is held to the clip's end: 3
            // s into a 2 s clip at 44100 Hz becomes 88200.
            t.position = clip ? std::min(seconds * clip->frequency(), double(clip->samples())) : 0.0;
            break;
        }
        default: break;
    }
}

// ---------------------------------------------------------------- main thread

void Mixer::send(Command c, ControlVoice* cv) {
    // Called with mutex_ held, so serials rise in the same order as the queue.
    c.serial = nextSerial_++;
    if (cv) {
        cv->lastSerial = c.serial;
        // The control side keeps its own clip pointer, because predicting a later play or seek
        // needs to know whether there is a clip and how long it is.
        if (c.type == Command::Type::SetClip) cv->clip = c.clip;
        applyTransport(cv->predicted, c, cv->clip.get());
    }
    pending_.push_back(std::move(c));
}

VoiceId Mixer::createVoice() {
    bool drain = false;
    VoiceId id;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        ControlVoice& cv = control_[id];
        send(Command{Command::Type::Create, id}, &cv);
        drain = pending_.size() > MaxPendingCommands;
    }
    // Done after the lock is released, since mix() takes mutex_ itself. A null buffer applies the
    // queue without rendering or moving any voice forward.
    if (drain) mix(nullptr, 0);
    return id;
}

void Mixer::command(Command c) {
    bool drain = false;
    {
        std::lock_guard lock(mutex_);
        auto it = control_.find(c.id);
        // Commands for an unknown or destroyed voice are dropped without a word.
        if (it == control_.end()) return;
        send(std::move(c), &it->second);
        drain = pending_.size() > MaxPendingCommands;
    }
    if (drain) mix(nullptr, 0);
}

void Mixer::destroyVoice(VoiceId id) {
    bool drain = false;
    {
        std::lock_guard lock(mutex_);
        // The control entry goes at once, so a second destroy does nothing; the puller's voice
        // lives on until it reaches the queued command.
        if (control_.erase(id) == 0) return;
        Command c{Command::Type::Destroy};
        c.id = id;
        send(std::move(c), nullptr);
        drain = pending_.size() > MaxPendingCommands;
    }
    if (drain) mix(nullptr, 0);
}

void Mixer::setClip(VoiceId id, AudioClipPtr clip) {
    Command c{Command::Type::SetClip, id};
    c.clip = std::move(clip);
    command(std::move(c));
}

void Mixer::play(VoiceId id, double delaySeconds) {
    Command c{Command::Type::Play, id};
    c.value = delaySeconds;
    command(std::move(c));
}

void Mixer::pause(VoiceId id) { command(Command{Command::Type::Pause, id}); }
void Mixer::unPause(VoiceId id) { command(Command{Command::Type::UnPause, id}); }
void Mixer::stop(VoiceId id) { command(Command{Command::Type::Stop, id}); }

void Mixer::setTime(VoiceId id, double seconds) {
    Command c{Command::Type::SetTime, id};
    c.value = seconds;
    command(std::move(c));
}

void Mixer::playOneShot(VoiceId id, AudioClipPtr clip, float volumeScale) {
    if (!clip) return;
    Command c{Command::Type::OneShot, id};
    c.clip = std::move(clip);
    c.value = cleanVolume(volumeScale);
    command(std::move(c));
}

void Mixer::setParams(VoiceId id, const VoiceParams& params) {
    VoiceParams p = params;
    // Values are cleaned here, on the calling side, so the render loop can use them unchecked.
    p.volume = cleanVolume(p.volume);
    p.pitch = clampPitch(p.pitch);
    p.lowPassCutoff = std::isfinite(p.lowPassCutoff) ? p.lowPassCutoff : LowPassCascade::DefaultCutoff;
    p.lowPassResonanceQ = std::isfinite(p.lowPassResonanceQ) ? p.lowPassResonanceQ : LowPassCascade::DefaultResonanceQ;
    bool drain = false;
    {
        std::lock_guard lock(mutex_);
        auto it = control_.find(id);
        if (it == control_.end()) return;
        ControlVoice& cv = it->second;
        // Parameters are sent every frame; the newest replaces one still queued,
        // so a queue nobody pulls grows only with real events. Parameters never
        // change what a transport command does, so moving them earlier is safe.
        if (cv.paramsQueue == queueGeneration_ && cv.paramsSlot < pending_.size()) {
            // The stored slot is an index into one particular queue. mix() raises the generation
            // when it takes the queue, which stops an old slot from overwriting some other
            // command.
            pending_[cv.paramsSlot].params = p;
            return;
        }
        Command c{Command::Type::SetParams, id};
        c.params = p;
        cv.paramsQueue = queueGeneration_;
        // Recorded before send() appends, so the current size is the index this command is about
        // to get.
        cv.paramsSlot = pending_.size();
        send(std::move(c), &cv);
        drain = pending_.size() > MaxPendingCommands;
    }
    if (drain) mix(nullptr, 0);
}

VoiceStatus Mixer::status(VoiceId id) const {
    std::lock_guard lock(mutex_);
    auto it = control_.find(id);
    if (it == control_.end()) return {};
    const ControlVoice& cv = it->second;
    // Once the puller has applied this voice's last command, its published state is the true one
    // and its time moves on. Until then, say with serial 12 sent and 11 applied, the prediction
    // answers, so a play shows as playing at once.
    if (cv.appliedSerial >= cv.lastSerial) return cv.published;
    VoiceStatus s;
    s.state = cv.predicted.state;
    s.time = cv.clip && cv.clip->frequency() > 0 ? cv.predicted.position / cv.clip->frequency() : 0.0;
    return s;
}

bool Mixer::hasVoice(VoiceId id) const {
    std::lock_guard lock(mutex_);
    return control_.count(id) != 0;
}

size_t Mixer::voiceCount() const {
    std::lock_guard lock(mutex_);
    return control_.size();
}

size_t Mixer::pendingCommands() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

void Mixer::clear() {
    {
        std::lock_guard lock(mutex_);
        // The puller's voice list is not touched from here; destroying goes through the queue like
        // any other command.
        for (const auto& [id, cv] : control_) {
            Command c{Command::Type::Destroy};
            c.id = id;
            send(std::move(c), nullptr);
        }
        control_.clear();
        // Voice owners compare this number with the one they stored to find out that their ids are
        // gone.
        epoch_.fetch_add(1);
    }
    // Applies the destroys now. It waits for a render in progress, whose output therefore reaches
    // the history before the wipe below.
    mix(nullptr, 0);
    std::lock_guard lock(mutex_);
    history_[0].assign(HistoryFrames, 0.0f);
    history_[1].assign(HistoryFrames, 0.0f);
    historyWrite_ = 0;
}

void Mixer::setListenerVolume(float volume) { listenerVolume_.store(cleanVolume(volume)); }

// ---------------------------------------------------------------- puller

Mixer::Voice* Mixer::findVoice(VoiceId id) {
    // Relies on voices_ staying sorted by id. The returned pointer holds only until a voice is
    // added or removed.
    auto it = std::lower_bound(voices_.begin(), voices_.end(), id, [](const Voice& v, VoiceId i) { return v.id < i; });
    return it != voices_.end() && it->id == id ? &*it : nullptr;
}

void Mixer::applyCommand(Command& c) {
    using T = Command::Type;
    if (c.type == T::Create) {
        Voice v;
        v.id = c.id;
        v.appliedSerial = c.serial;
        // Ids only grow, so appending keeps the order.
        voices_.push_back(std::move(v));
        return;
    }
    if (c.type == T::Destroy) {
        auto it = std::lower_bound(voices_.begin(), voices_.end(), c.id,
                                   [](const Voice& v, VoiceId i) { return v.id < i; });
        if (it != voices_.end() && it->id == c.id) voices_.erase(it);
        return;
    }
    Voice* v = findVoice(c.id);
    if (!v) return;
    // Recorded for every command that finds its voice, parameters included; a skipped serial would
    // leave status() answering from the prediction.
    v->appliedSerial = c.serial;
    switch (c.type) {
        case T::SetClip:
            // One-shots are not touched, so they play on through a change of clip; Stop is what
            // clears them.
            v->clip = std::move(c.clip);
            applyTransport(v->transport, c, v->clip.get());
            break;
        case T::SetParams: v->params = c.params; break;
        case T::Play:
            applyTransport(v->transport, c, v->clip.get());
            // The next render takes the target volume directly, so a new start is not faded in
            // from an old gain.
            v->gainPrimed = false;
            break;
        case T::Stop:
            applyTransport(v->transport, c, v->clip.get());
            v->oneShots.clear();
            break;
        case T::OneShot:
            // At the limit the oldest one-shot, at the front, makes room for the new one.
            if (v->oneShots.size() >= MaxOneShotsPerVoice) v->oneShots.erase(v->oneShots.begin());
            // A voice that was silent takes its volume at once instead of gliding up from a stale one.
            if (v->oneShots.empty() && v->transport.state != VoiceState::Playing) v->gainPrimed = false;
            v->oneShots.push_back(OneShot{std::move(c.clip), 0.0, float(c.value)});
            break;
        default: applyTransport(v->transport, c, v->clip.get()); break;
    }
}

void Mixer::renderVoice(Voice& v, size_t frames, bool listenerPaused, float listenerVolume, float* out) {
    // Returning before anything moves freezes the voice as it is: position, remaining delay and
    // one-shots.
    if (listenerPaused && !v.params.ignoreListenerPause) return;
    Transport& t = v.transport;
    // A paused voice holds its one-shots too.
    if (t.state == VoiceState::Paused) return;
    const bool main = t.state == VoiceState::Playing || t.state == VoiceState::Scheduled;
    if (!main && v.oneShots.empty()) return;

    float* buf = voiceBuffer_.data();
    // The voice is rendered into scratch first, so filter and gain act once on the clip and
    // one-shots together.
    std::fill(buf, buf + frames * 2, 0.0f);
    const double outRate = double(sampleRate_);
    const double pitch = double(v.params.pitch);

    if (t.state == VoiceState::Scheduled) {
        if (t.delayFrames >= int64_t(frames)) {
            t.delayFrames -= int64_t(frames);
        } else {
            // The delay ends inside this chunk: with 100 frames left of 256, the clip fills the
            // last 156 and starts on the exact frame.
            const size_t start = size_t(t.delayFrames);
            t.delayFrames = 0;
            t.state = VoiceState::Playing;
            if (v.clip && renderClip(*v.clip, t.position, pitch * v.clip->frequency() / outRate, v.params.loop, 1.0f,
                                     buf + start * 2, frames - start)) {
                t.state = VoiceState::Stopped;
                t.position = 0.0;
            }
        }
    } else if (t.state == VoiceState::Playing) {
        // The step is clip frames per output frame: 44100 Hz into 48000 Hz steps 0.91875 at pitch
        // 1 and twice that at pitch 2. A pitch of 0 holds the position, so the clip does not end.
        if (!v.clip || renderClip(*v.clip, t.position, pitch * v.clip->frequency() / outRate, v.params.loop, 1.0f,
                                  buf, frames)) {
            t.state = VoiceState::Stopped;
            t.position = 0.0;
        }
    }
    for (size_t i = 0; i < v.oneShots.size();) {
        OneShot& shot = v.oneShots[i];
        // One-shots follow the voice's pitch but never loop. The index stays put after an erase,
        // because the next one has moved into its place.
        if (renderClip(*shot.clip, shot.position, pitch * shot.clip->frequency() / outRate, false, shot.volume, buf,
                       frames))
            v.oneShots.erase(v.oneShots.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }

    if (v.params.lowPass) {
        // A filter switched on starts from rest, not from whatever it held when last used.
        if (!v.filterWasOn) v.filter.reset();
        v.filter.configure(v.params.lowPassCutoff, v.params.lowPassResonanceQ, sampleRate_);
        v.filter.process(buf, frames);
    }
    // Updated on each render that gets this far, so the next one can tell a filter just switched
    // on from one still running.
    v.filterWasOn = v.params.lowPass;

    // Mute is only a target of zero: the clip keeps advancing, and the change fades like any other
    // volume change.
    const float target =
        v.params.mute ? 0.0f : v.params.volume * (v.params.ignoreListenerVolume ? 1.0f : listenerVolume);
    if (!v.gainPrimed) {
        v.gain = target;
        v.gainPrimed = true;
    }
    float gain = v.gain;
    // Exact comparison works because the glide below snaps to the target once it is close; without
    // that it would approach forever and this plain loop would rarely run.
    if (gain == target) {
        for (size_t i = 0; i < frames * 2; ++i) out[i] += buf[i] * gain;
    } else {
        for (size_t i = 0; i < frames; ++i) {
            gain += (target - gain) * gainSmoothing_;
            out[i * 2] += buf[i * 2] * gain;
            out[i * 2 + 1] += buf[i * 2 + 1] * gain;
        }
        if (std::fabs(gain - target) < 1e-6f) gain = target;
    }
    v.gain = gain;
}

void Mixer::mix(float* stereo, size_t frames) {
    // Keeps voices_, working_ and the scratch buffer to one caller at a time, as a control call
    // that drains the queue can meet the output's own pull.
    std::lock_guard render(renderMutex_);
    {
        std::lock_guard lock(mutex_);
        // Swapping keeps mutex_ held only briefly and lets both vectors keep their memory.
        working_.swap(pending_);
        ++queueGeneration_;
    }
    for (Command& c : working_) applyCommand(c);
    // Must be empty before the next swap, or these commands would return to the pending queue and
    // run twice.
    working_.clear();

    if (stereo && frames > 0) {
        // Read once, so every voice and chunk of this call uses the same listener settings.
        const bool paused = listenerPaused_.load();
        const float volume = listenerVolume_.load();
        for (size_t offset = 0; offset < frames; offset += ChunkFrames) {
            const size_t n = std::min(ChunkFrames, frames - offset);
            float* out = stereo + offset * 2;
            std::fill(out, out + n * 2, 0.0f);
            for (Voice& v : voices_) renderVoice(v, n, paused, volume, out);
            for (size_t i = 0; i < n * 2; ++i) {
                // Hard limit: the device expects [-1, 1], and NaN must never reach it.
                const float s = out[i];
                out[i] = s > 1.0f ? 1.0f : (s < -1.0f ? -1.0f : (s == s ? s : 0.0f));
            }
        }
    }
    // With no buffer the states are still published, but the history and frame count stay as they
    // are.
    publish(stereo, stereo ? frames : 0);
}

std::vector<float> Mixer::mix(size_t frames) {
    std::vector<float> out(frames * 2);
    mix(out.data(), frames);
    return out;
}

void Mixer::publish(const float* stereo, size_t frames) {
    std::lock_guard lock(mutex_);
    for (const Voice& v : voices_) {
        auto it = control_.find(v.id);
        // The voice was destroyed after this call took the queue; its Destroy is still waiting.
        if (it == control_.end()) continue;
        ControlVoice& cv = it->second;
        cv.appliedSerial = v.appliedSerial;
        cv.published.state = v.transport.state;
        cv.published.time = v.clip && v.clip->frequency() > 0 ? v.transport.position / v.clip->frequency() : 0.0;
        // Moves the prediction to the real position, so the next command is predicted from where
        // the sound is. If a newer command waits, that would undo its predicted effect, so it is
        // left alone.
        if (cv.appliedSerial >= cv.lastSerial) cv.predicted = v.transport;
    }
    if (frames == 0) return;
    // Of a block longer than the history only the newest part is stored, as the rest would be
    // overwritten anyway.
    const size_t skip = frames > HistoryFrames ? frames - HistoryFrames : 0;
    for (size_t i = skip; i < frames; ++i) {
        history_[0][historyWrite_] = stereo[i * 2];
        history_[1][historyWrite_] = stereo[i * 2 + 1];
        historyWrite_ = (historyWrite_ + 1) % HistoryFrames;
    }
    framesMixed_ += frames;
}

uint64_t Mixer::framesMixed() const {
    std::lock_guard lock(mutex_);
    return framesMixed_;
}

// ---------------------------------------------------------------- readers

bool Mixer::getOutputData(float* out, int count, int channel) const {
    if (!out || count <= 0) return false;
    if (channel < 0 || channel > 1 || size_t(count) > HistoryFrames) {
        std::fill(out, out + count, 0.0f);
        return false;
    }
    std::lock_guard lock(mutex_);
    const std::vector<float>& h = history_[channel];
    // historyWrite_ is the next slot to fill, so the oldest wanted sample lies count slots behind
    // it. Adding HistoryFrames first keeps the unsigned subtraction from going below zero.
    size_t read = (historyWrite_ + HistoryFrames - size_t(count)) % HistoryFrames;
    for (int i = 0; i < count; ++i) {
        out[i] = h[read];
        read = (read + 1) % HistoryFrames;
    }
    return true;
}

bool Mixer::getSpectrumData(float* out, int bands, int channel, FftWindow window) const {
    if (!out || bands <= 0) return false;
    if (bands < 64 || bands > 8192 || !isPowerOfTwo(size_t(bands))) {
        Log::warning("getSpectrumData: bands must be a power of two from 64 to 8192, not " + std::to_string(bands));
        std::fill(out, out + bands, 0.0f);
        return false;
    }
    if (channel < 0 || channel > 1) {
        Log::warning("getSpectrumData: no channel " + std::to_string(channel) + " in stereo output");
        std::fill(out, out + bands, 0.0f);
        return false;
    }
    std::vector<float> samples(size_t(bands) * 2);
    // 64 bands need the newest 128 samples. The lock is held only for this copy, so the transform
    // does not hold up the mixer.
    getOutputData(samples.data(), bands * 2, channel);
    spectrumOf(samples.data(), size_t(bands), window, out);
    return true;
}

}  // namespace engine
