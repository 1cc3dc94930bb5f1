/*
 * Turns a fixed list of recipes into 16-bit WAV files. generateAll walks clipRecipes, lets speak
 * try the voice clips when speech is wanted, and sends everything else, failed speech included,
 * through synthesise to writeWav. Sounds are mono float buffers at kSampleRate, made by sweep,
 * noiseBurst, pluck or a loop inside effect, and layered with mixInto. Layers are summed without a
 * limit, so a buffer may pass 1.0 until writeWav clamps it. Each noise source starts from its own
 * seed, so no sound depends on which others were made before it.
 */
#include "content/src/clips/clip_synth.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>

// Handed to posix_spawnp so that the child process gets this process's environment.
extern char** environ;

namespace clip_synth {

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// A small fixed-seed generator: the same clips on every build.
struct Noise {
    // Must start non-zero: the shifts and xors turn zero into zero, and next() would then return
    // -1 for ever.
    uint32_t state;
    float next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The 32-bit state over 2^31 lies between 0 and 2, so the result spans -1 to 1; a state of
        // 2^31 gives 0.
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

// Rounds down to whole samples: 0.09 s is 1984.5 samples and gives 1984.
size_t frames(float seconds) { return static_cast<size_t>(seconds * kSampleRate); }

// A straight rise over `attack`, a flat top at 1 and a straight fall over `release`. The attack is
// tested first, so it wins if the two overlap. For the 0.09 s blip, sweep asks for a release of
// 0.027 s, so the fall starts at 0.063 s.
float envelope(float t, float length, float attack, float release) {
    if (t < attack) return t / attack;
    if (t > length - release) return std::max(0.0f, (length - t) / release);
    return 1.0f;
}

// A swept sine: from f0 to f1 Hz over the length.
std::vector<float> sweep(float seconds, float f0, float f1, float gain) {
    std::vector<float> out(frames(seconds));
    float phase = 0.0f;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        const float f = f0 + (f1 - f0) * (t / seconds);
        // The phase is summed sample by sample because the pitch moves. Taking sin(2 pi f t) with
        // a moving f would slide twice as far: 1100 to 1400 Hz would end up sounding at 1700 Hz.
        phase += kTwoPi * f / kSampleRate;
        out[i] = gain * std::sin(phase) * envelope(t, seconds, 0.005f, seconds * 0.3f);
    }
    return out;
}

// Noise through a one-pole low-pass whose cut-off moves from c0 to c1 (0..1),
// decaying over the length.
std::vector<float> noiseBurst(float seconds, float c0, float c1, float gain, uint32_t seed, float decay) {
    std::vector<float> out(frames(seconds));
    Noise noise{seed};
    float y = 0.0f;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        const float c = c0 + (c1 - c0) * (t / seconds);
        // y moves the fraction c of the way to each new noise sample: c = 1 passes the noise
        // unchanged, a small c leaves only a dull rumble.
        y += c * (noise.next() - y);
        // The decay is per second: 30 over the 0.12 s pop falls to about 0.03. The envelope's last
        // 0.02 s then brings it to silence, which matters where the decay is 0, as in the radio
        // clip.
        out[i] = gain * y * std::exp(-decay * t) * envelope(t, seconds, 0.002f, 0.02f);
    }
    return out;
}

// Adds `add` from sample `at` on, growing the target with silence where needed and never
// shortening it. Callers can therefore start from an empty buffer, and musicLoop can let notes
// ring past its end.
void mixInto(std::vector<float>& into, const std::vector<float>& add, size_t at) {
    if (into.size() < at + add.size()) into.resize(at + add.size(), 0.0f);
    for (size_t i = 0; i < add.size(); ++i) into[at + i] += add[i];
}

// Note 69 is 440 Hz and twelve steps double the pitch, so 57 gives 220 Hz and 81 gives 880 Hz.
float midiToHz(int note) { return 440.0f * std::pow(2.0f, (note - 69) / 12.0f); }

// A plucked note: a sine with its octave, fading out.
std::vector<float> pluck(float seconds, int note, float gain) {
    std::vector<float> out(frames(seconds));
    const float f = midiToHz(note);
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        const float v = std::sin(kTwoPi * f * t) + 0.3f * std::sin(kTwoPi * 2.0f * f * t);
        out[i] = gain * v * std::exp(-3.0f * t) * envelope(t, seconds, 0.004f, 0.05f);
    }
    return out;
}

// A loop of `bars` bars of four beats: a bass note per beat, a chord pluck per
// bar and an arpeggio over it; the tempo sets the feel.
std::vector<float> musicLoop(float bpm, const std::vector<std::vector<int>>& chords, int arpeggioSteps, uint32_t seed) {
    // Seconds per beat. At 90 bpm that is 0.667 s, so four bars of four beats last about 10.7 s.
    const float beat = 60.0f / bpm;
    const size_t total = frames(beat * 4.0f * chords.size());
    std::vector<float> out(total, 0.0f);
    for (size_t bar = 0; bar < chords.size(); ++bar) {
        // Must hold at least one note: the first one gives the bass, and the arpeggio takes its
        // index modulo the size.
        const auto& chord = chords[bar];
        const size_t barStart = frames(beat * 4.0f * bar);
        // The bass is the chord's first note an octave down; at 0.9 of a beat it has ended before
        // the next one starts.
        for (int b = 0; b < 4; ++b) mixInto(out, pluck(beat * 0.9f, chord[0] - 12, 0.25f), barStart + frames(beat * b));
        for (int n : chord) mixInto(out, pluck(beat * 3.5f, n, 0.08f), barStart);
        // The steps share the bar evenly: 8 steps are half a beat each, 16 a quarter. A pluck
        // lasts one and a half steps, so it overlaps the next, and the bar's last one runs half a
        // step past the bar line.
        const float step = beat * 4.0f / arpeggioSteps;
        for (int s = 0; s < arpeggioSteps; ++s)
            mixInto(out, pluck(step * 1.5f, chord[static_cast<size_t>(s) % chord.size()] + 12, 0.07f),
                    barStart + frames(step * s));
        // A soft hat on every off-beat.
        for (int b = 0; b < 4; ++b)
            mixInto(out, noiseBurst(0.05f, 0.9f, 0.9f, 0.05f, seed + static_cast<uint32_t>(bar * 4 + b), 60.0f),
                    barStart + frames(beat * (b + 0.5f)));
    }
    // Wrap what rings past the end onto the start so the loop joins cleanly.
    if (out.size() > total) {
        // In the final bar the overhang is half an arpeggio step, about 0.17 s at 90 bpm with 8
        // steps. It is added to the opening samples, as if the previous pass were still ringing.
        for (size_t i = total; i < out.size(); ++i) out[i - total] += out[i];
        out.resize(total);
    }
    return out;
}

// One rising chirp per word, started every 0.2 s and lasting 0.16 s. The base pitch cycles through
// 300, 340 and 380 Hz, so "Let's go!" gives 300 to 450 Hz, then 340 to 510 Hz.
std::vector<float> voiceFallback(const std::string& text) {
    std::vector<float> out;
    size_t at = 0;
    int word = 0;
    // Runs one past the end so that the last word, which no space follows, gets its chirp too. An
    // empty text therefore still gives one chirp.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != ' ') continue;
        const float base = 300.0f + 40.0f * static_cast<float>(word % 3);
        mixInto(out, sweep(0.16f, base, base * 1.5f, 0.4f), at);
        at += frames(0.2f);
        ++word;
    }
    return out;
}

// Matches the recipe name exactly, so a name added to clipRecipes needs its branch here. Values
// above 1 may leave this function.
std::vector<float> effect(const std::string& recipe) {
    // The result screen's star blip; its pitch is raised or lowered as it plays.
    if (recipe == "blip") return sweep(0.09f, 1100.0f, 1400.0f, 0.35f);
    if (recipe == "pop") return noiseBurst(0.12f, 0.6f, 0.2f, 0.8f, 11, 30.0f);
    if (recipe == "bell") {
        std::vector<float> out;
        // Eight strokes alternate between 1175 and 880 Hz. Each lasts 0.09 s of its 0.1 s slot,
        // which leaves a short silence between them.
        for (int i = 0; i < 8; ++i) mixInto(out, sweep(0.09f, i % 2 ? 880.0f : 1175.0f, i % 2 ? 880.0f : 1175.0f, 0.35f), frames(0.1f * i));
        return out;
    }
    if (recipe == "splat") return noiseBurst(0.35f, 0.15f, 0.05f, 0.9f, 21, 8.0f);
    if (recipe == "missile") {
        auto out = noiseBurst(0.9f, 0.05f, 0.5f, 0.5f, 31, 1.0f);
        mixInto(out, sweep(0.9f, 200.0f, 900.0f, 0.2f), 0);
        return out;
    }
    if (recipe == "clang") {
        // The two tones, near 620 and 1470 Hz, are not in a whole-number ratio, which makes the
        // ring metallic; the short noise burst is the strike.
        auto out = sweep(0.5f, 620.0f, 600.0f, 0.4f);
        mixInto(out, sweep(0.5f, 1470.0f, 1450.0f, 0.2f), 0);
        mixInto(out, noiseBurst(0.05f, 0.8f, 0.8f, 0.4f, 41, 40.0f), 0);
        return out;
    }
    if (recipe == "boom") {
        auto out = noiseBurst(0.8f, 0.08f, 0.02f, 1.0f, 51, 5.0f);
        mixInto(out, sweep(0.5f, 90.0f, 40.0f, 0.6f), 0);
        return out;
    }
    if (recipe == "whoosh") return noiseBurst(1.0f, 0.05f, 0.4f, 0.6f, 61, 1.5f);
    if (recipe == "boost") return noiseBurst(1.2f, 0.1f, 0.6f, 0.6f, 71, 0.8f);
    if (recipe == "boost2") {
        auto out = noiseBurst(1.2f, 0.2f, 0.8f, 0.6f, 81, 0.8f);
        mixInto(out, sweep(1.2f, 300.0f, 700.0f, 0.15f), 0);
        return out;
    }
    if (recipe == "crash") {
        auto out = noiseBurst(0.7f, 0.7f, 0.1f, 1.0f, 91, 6.0f);
        // A second, shorter hit 0.08 s in; it ends at 0.38 s, inside the first burst, so the
        // length stays 0.7 s.
        mixInto(out, noiseBurst(0.3f, 0.3f, 0.3f, 0.6f, 92, 12.0f), frames(0.08f));
        return out;
    }
    if (recipe == "radio") {
        // Band-limited chatter: noise gated on and off like broken speech.
        auto out = noiseBurst(0.9f, 0.35f, 0.35f, 0.5f, 101, 0.0f);
        // The clip is cut into slots of 0.07 s (1543 samples), and every third slot drops to a
        // tenth of its level.
        for (size_t i = 0; i < out.size(); ++i)
            if ((i / frames(0.07f)) % 3 == 2) out[i] *= 0.1f;
        return out;
    }
    if (recipe == "siren") {
        // A police wail: the pitch rises and falls once per loop, so the
        // looped source joins without a click.
        constexpr float kSeconds = 1.6f;
        std::vector<float> out(frames(kSeconds));
        float phase = 0.0f;
        for (size_t i = 0; i < out.size(); ++i) {
            const float t = static_cast<float>(i) / kSampleRate;
            // Starts at 650 Hz, peaks at 1300 Hz after 0.8 s and returns. The mean of 975 Hz over
            // 1.6 s makes 1560 whole cycles, so the phase ends where it began; new numbers must
            // keep that product whole.
            const float f = 650.0f + 650.0f * 0.5f * (1.0f - std::cos(kTwoPi * t / kSeconds));
            phase += kTwoPi * f / kSampleRate;
            out[i] = 0.35f * (std::sin(phase) + 0.25f * std::sin(3.0f * phase));
        }
        return out;
    }
    if (recipe == "engine") {
        // A single-cylinder thrum: pulses at 25 Hz with a buzz on top. Whole
        // cycles fill the loop, so the looped source joins without a click;
        // the bike raises the pitch with its revs.
        constexpr float kSeconds = 0.8f;
        std::vector<float> out(frames(kSeconds));
        Noise noise{111};
        for (size_t i = 0; i < out.size(); ++i) {
            const float t = static_cast<float>(i) / kSampleRate;
            // The sixth power narrows the swing into a thump: the half-way level 0.5 falls to
            // about 0.016. The loop's 0.8 s holds 20 pulses, and 40, 80 and 120 cycles of the 50,
            // 100 and 150 Hz tones.
            const float pulse = std::pow(0.5f + 0.5f * std::sin(kTwoPi * 25.0f * t), 6.0f);
            const float buzz = std::sin(kTwoPi * 100.0f * t) + 0.5f * std::sin(kTwoPi * 150.0f * t);
            out[i] = 0.3f * pulse * (buzz + 0.3f * noise.next()) + 0.08f * std::sin(kTwoPi * 50.0f * t);
        }
        return out;
    }
    if (recipe == "thud") {
        auto out = noiseBurst(0.4f, 0.2f, 0.03f, 0.9f, 121, 9.0f);
        mixInto(out, sweep(0.3f, 120.0f, 50.0f, 0.5f), 0);
        return out;
    }
    if (recipe == "clunk") {
        auto out = noiseBurst(0.06f, 0.7f, 0.3f, 0.5f, 131, 30.0f);
        mixInto(out, sweep(0.1f, 300.0f, 180.0f, 0.3f), 0);
        return out;
    }
    if (recipe == "skid") {
        // Tyre squeal: a wavering tone over hiss, looped.
        constexpr float kSeconds = 1.0f;
        std::vector<float> out(frames(kSeconds));
        Noise noise{141};
        float y = 0.0f, phase = 0.0f;
        for (size_t i = 0; i < out.size(); ++i) {
            const float t = static_cast<float>(i) / kSampleRate;
            y += 0.3f * (noise.next() - y);
            // The pitch wavers between 860 and 940 Hz four times a second. Over the one-second
            // loop it averages 900 Hz, so the tone completes whole cycles.
            phase += kTwoPi * (900.0f + 40.0f * std::sin(kTwoPi * 4.0f * t)) / kSampleRate;
            out[i] = 0.25f * y + 0.12f * std::sin(phase);
        }
        return out;
    }
    // An unknown recipe gives a plain 440 Hz beep instead of an empty clip.
    return sweep(0.2f, 440.0f, 440.0f, 0.3f);
}

}  // namespace

const std::vector<ClipRecipe>& clipRecipes() {
    // Built on the first call and kept, so the returned reference stays valid. The part of a name
    // before the slash becomes a folder under the output folder.
    static const std::vector<ClipRecipe> recipes = {
        {"clips/hey", ClipKind::Voice, "Hey!"},
        {"clips/letsgo", ClipKind::Voice, "Let's go!"},
        {"clips/ouch", ClipKind::Voice, "Ouch!"},
        {"clips/thanks", ClipKind::Voice, "Thanks!"},
        {"clips/toobad", ClipKind::Voice, "Too bad!"},
        {"clips/woo", ClipKind::Voice, "Woo hoo!"},
        {"clips/police_doitnow", ClipKind::Voice, "Do it now!"},
        {"clips/police_garbled", ClipKind::Effect, "radio"},
        {"clips/police_thanks", ClipKind::Voice, "Thank you, driver."},
        {"clips/popcone", ClipKind::Effect, "pop"},
        {"clips/alarmbell", ClipKind::Effect, "bell"},
        {"clips/weap_oil", ClipKind::Effect, "splat"},
        {"clips/weap_missile", ClipKind::Effect, "missile"},
        {"clips/weap_stopsign", ClipKind::Effect, "clang"},
        {"clips/weap_cannon", ClipKind::Effect, "boom"},
        {"clips/weap_rocket", ClipKind::Effect, "whoosh"},
        {"clips/nos", ClipKind::Effect, "boost"},
        {"clips/morenos", ClipKind::Effect, "boost2"},
        {"clips/smash", ClipKind::Effect, "crash"},
        {"clips/siren", ClipKind::Effect, "siren"},
        {"clips/bike_engine", ClipKind::Effect, "engine"},
        {"clips/bike_crash", ClipKind::Effect, "thud"},
        {"clips/gear_shift", ClipKind::Effect, "clunk"},
        {"clips/skid", ClipKind::Effect, "skid"},
        {"clips/blip", ClipKind::Effect, "blip"},
        {"music/garage", ClipKind::Music, "garage"},
        {"music/race", ClipKind::Music, "race"},
        {"music/cruise", ClipKind::Music, "cruise"},
    };
    return recipes;
}

std::vector<float> synthesise(const ClipRecipe& clip) {
    switch (clip.kind) {
        case ClipKind::Voice:
            return voiceFallback(clip.recipe);
        case ClipKind::Effect:
            return effect(clip.recipe);
        case ClipKind::Music:
            if (clip.recipe == "garage") return musicLoop(90.0f, {{57, 60, 64}, {53, 57, 60}, {55, 59, 62}, {52, 55, 59}}, 8, 7);
            if (clip.recipe == "race") return musicLoop(140.0f, {{52, 55, 59}, {48, 52, 55}, {50, 54, 57}, {47, 50, 54}}, 16, 9);
            // Any other music recipe lands here, "cruise" included, since its name is not tested.
            // The chords are note numbers as midiToHz takes them.
            return musicLoop(110.0f, {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}}, 8, 13);
    }
    return {};
}

// Writes the 44-byte header and then the samples. The integers go out in the machine's own byte
// order, and WAV wants little-endian, so this relies on a little-endian host.
bool writeWav(const std::filesystem::path& path, const std::vector<float>& samples, int sampleRate) {
    std::error_code ec;
    // The error code is not looked at: if the folder could not be made, opening the file fails and
    // returns false.
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8 bytes of tag and size: 44 - 8 = 36, plus the samples.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    // The format block is 16 bytes: PCM, one channel, sample rate, bytes per second (22050 * 2 =
    // 44100), bytes per frame and bits per sample. Changing the sample format means changing all
    // of these together.
    u32(16);
    u16(1);
    u16(1);
    u32(static_cast<uint32_t>(sampleRate));
    u32(static_cast<uint32_t>(sampleRate * 2));
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (float s : samples) {
        // Without the clamp a summed level of 1.2 would become 39320, which wraps to -26216 in 16
        // bits and is heard as a loud crack.
        const float clamped = std::clamp(s, -1.0f, 1.0f);
        u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(clamped * 32767.0f))));
    }
    return static_cast<bool>(out);
}

bool speak(const std::string& text, const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    // Clears the result of an earlier run, which could otherwise pass the size check at the end.
    std::filesystem::remove(path, ec);
    // posix_spawnp wants writable char pointers, so the arguments are local strings that live
    // until the child has been waited for.
    std::string file = path.string();
    std::string program = "espeak-ng";
    std::string flag = "-w";
    std::string words = text;
    char* argv[] = {program.data(), flag.data(), file.data(), words.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "espeak-ng", nullptr, nullptr, argv, environ) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    // Also catches systems where the spawn succeeds but the program cannot be started; the child
    // then exits with 127.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    // A bare WAV header is 44 bytes, so a file must be larger to hold any sound.
    return std::filesystem::exists(path, ec) && std::filesystem::file_size(path, ec) > 44;
}

int generateAll(const std::filesystem::path& outDir, bool useSpeech) {
    int written = 0;
    for (const ClipRecipe& clip : clipRecipes()) {
        const std::filesystem::path path = outDir / (clip.name + ".wav");
        // Failed speech is not reported; the clip goes on to the chirps and still counts once
        // written.
        if (clip.kind == ClipKind::Voice && useSpeech && speak(clip.recipe, path)) {
            ++written;
            continue;
        }
        // A failed write is printed and skipped, so the remaining clips are still made and the
        // returned count falls short.
        if (writeWav(path, synthesise(clip))) {
            ++written;
        } else {
            std::fprintf(stderr, "clip generator: cannot write %s\n", path.string().c_str());
        }
    }
    return written;
}

}  // namespace clip_synth
