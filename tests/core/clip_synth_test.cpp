/*
 * Synthesises the clip recipes in memory to check their names, levels, lengths and repeatability,
 * then sends five samples through a WAV file and back through the engine's loader. The two tests
 * share no state, and only the second touches the disk.
 */
#include "content/src/clips/clip_synth.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "engine/audio/audio_clip.h"

namespace {

using clip_synth::ClipKind;

TEST(ClipSynth, EveryRecipeMakesAnAudibleBoundedClip) {
    std::set<std::string> names;
    int music = 0;
    for (const auto& clip : clip_synth::clipRecipes()) {
        // insert() reports false for a name already in the set, so two recipes can't share one.
        EXPECT_TRUE(names.insert(clip.name).second) << clip.name;
        const auto samples = clip_synth::synthesise(clip);
        ASSERT_FALSE(samples.empty()) << clip.name;
        float peak = 0.0f;
        for (float s : samples) {
            ASSERT_TRUE(std::isfinite(s)) << clip.name;
            peak = std::max(peak, std::fabs(s));
        }
        EXPECT_GT(peak, 0.02f) << clip.name;
        const float seconds = float(samples.size()) / clip_synth::kSampleRate;
        if (clip.kind == ClipKind::Music) {
            ++music;
            EXPECT_GT(seconds, 4.0f) << clip.name;
        } else {
            EXPECT_LT(seconds, 3.0f) << clip.name;
        }
        // Seeded: the same clip on every build.
        EXPECT_EQ(samples, clip_synth::synthesise(clip)) << clip.name;
    }
    // An exact count: adding or removing a music recipe means changing this number too.
    EXPECT_EQ(music, 3);
}

TEST(ClipSynth, WrittenFilesReadBackAndOverloudSamplesAreClipped) {
    // The process id keeps two runs at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("citydrive_clips_" + std::to_string(getpid()));
    const auto path = dir / "sub" / "tone.wav";
    // The last two samples lie outside -1 to 1 and must come back as 1 and -1.
    ASSERT_TRUE(clip_synth::writeWav(path, {0.0f, 0.5f, -0.5f, 2.0f, -3.0f}));
    auto clip = engine::AudioClip::loadWav(path, "tone");
    ASSERT_EQ(clip->samples(), 5u);
    EXPECT_EQ(clip->frequency(), clip_synth::kSampleRate);
    EXPECT_NEAR(clip->sample(1, 0), 0.5f, 1e-3f);
    EXPECT_NEAR(clip->sample(3, 0), 1.0f, 1e-3f);
    EXPECT_NEAR(clip->sample(4, 0), -1.0f, 1e-3f);
    std::filesystem::remove_all(dir);
}

}  // namespace
