#pragma once
// The game's voice, effect and music clips, made at build time: tones and
// noise bursts for the effects, spoken words through espeak-ng when it is
// installed (tones otherwise), and short generated loops for the music.
// Nothing is downloaded.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace clip_synth {

enum class ClipKind { Voice, Effect, Music };

struct ClipRecipe {
    // Asset name below the asset folder, without ".wav" ("clips/hey").
    std::string name;
    ClipKind kind;
    // The spoken text of a voice clip; the effect or loop recipe otherwise.
    std::string recipe;
};

constexpr int kSampleRate = 22050;

// Every clip the game asks for, in a fixed order.
const std::vector<ClipRecipe>& clipRecipes();

// The samples of an effect or music recipe, or the fallback tone of a voice
// clip (a short rising chirp per word). Deterministic: the noise is seeded.
std::vector<float> synthesise(const ClipRecipe& clip);

// 16-bit mono PCM.
bool writeWav(const std::filesystem::path& path, const std::vector<float>& samples, int sampleRate = kSampleRate);

// Runs espeak-ng as its own process with plain arguments (no shell); false
// when it is missing or fails, or wrote nothing.
bool speak(const std::string& text, const std::filesystem::path& path);

// Writes every clip below `outDir`; returns the number written.
int generateAll(const std::filesystem::path& outDir, bool useSpeech);

}  // namespace clip_synth
