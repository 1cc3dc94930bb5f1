/*
 * Exercises the Mixer by sending it commands and then pulling audio by hand with mix(frames), so
 * time moves only as far as each test asks. Output is interleaved stereo at 48000 frames per
 * second, so frame f of the left channel is out[f * 2]. Constant-level clips turn most
 * expectations into plain sums: the value of a frame tells which voices were heard in it. The
 * fixture tests share no mixer, and the last two tests build their own to check repeatability and
 * use from two threads.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <atomic>
#include <thread>

#include "engine/audio/mixer.h"
#include "engine/core/log.h"
#include "tests/engine/audio/audio_test_util.h"

using namespace engine;
using namespace audio_test;

namespace {

// GoogleTest builds a new fixture object for each test, so voices and listener settings do not
// carry over.
struct MixerFixture : ::testing::Test {
    Mixer mixer;
    // The voice comes back stopped: the caller still has to play it. Parameters sent here precede
    // the first mix, so they hold from the first frame and no volume glide shows.
    VoiceId voice(AudioClipPtr clip, VoiceParams p = {}) {
        VoiceId id = mixer.createVoice();
        mixer.setClip(id, std::move(clip));
        mixer.setParams(id, p);
        return id;
    }
};

// mix() is not called here, so each answer has to come from the commands alone. A status that
// waited for the mixing side to catch up would fail on the first play.
TEST_F(MixerFixture, StatusAnswersAtOnceBeforeTheMixerRuns) {
    VoiceId id = voice(dcClip(0.5f, 1.0f));
    EXPECT_FALSE(mixer.status(id).isPlaying());
    mixer.play(id);
    EXPECT_TRUE(mixer.status(id).isPlaying());
    mixer.pause(id);
    EXPECT_EQ(mixer.status(id).state, VoiceState::Paused);
    mixer.stop(id);
    EXPECT_FALSE(mixer.status(id).isPlaying());
    // A voice without a clip does not start.
    VoiceId empty = mixer.createVoice();
    mixer.play(empty);
    EXPECT_FALSE(mixer.status(empty).isPlaying());
}

TEST_F(MixerFixture, NonLoopingClipEndsAndLoopingClipWraps) {
    VoiceParams looping;
    looping.loop = true;
    VoiceId once = voice(dcClip(0.25f, 0.1f));
    VoiceId loop = voice(dcClip(0.25f, 0.1f), looping);
    mixer.play(once);
    mixer.play(loop);
    // Both clips last 4800 frames. After 7200 frames the looping voice is 2400 into its second
    // round, which is 0.05 s, while the other has ended and reports time 0 rather than its clip
    // length.
    auto out = mixer.mix(4800 + 2400);  // 0.15 s
    EXPECT_FALSE(mixer.status(once).isPlaying());
    EXPECT_DOUBLE_EQ(mixer.status(once).time, 0.0);
    EXPECT_TRUE(mixer.status(loop).isPlaying());
    EXPECT_NEAR(mixer.status(loop).time, 0.05, 1e-6);
    // Both while the clip lasts, only the looping one after.
    EXPECT_FLOAT_EQ(out[100 * 2], 0.5f);
    // Frames 4799 and 4800 sit on either side of the clip's end, so a voice that ends one frame
    // early or late is caught, as is a gap at the loop's wrap.
    EXPECT_FLOAT_EQ(out[4799 * 2], 0.5f);
    EXPECT_FLOAT_EQ(out[4800 * 2], 0.25f);
    EXPECT_FLOAT_EQ(out[7000 * 2 + 1], 0.25f);
}

TEST_F(MixerFixture, OneShotsEndByThemselvesOverTheMainClip) {
    VoiceParams looping;
    looping.loop = true;
    VoiceId id = voice(dcClip(0.25f, 1.0f), looping);
    mixer.play(id);
    mixer.playOneShot(id, dcClip(0.5f, 0.01f), 0.5f);
    auto out = mixer.mix(960);
    EXPECT_FLOAT_EQ(out[0], 0.5f);        // 0.25 + 0.5 * 0.5
    EXPECT_FLOAT_EQ(out[479 * 2], 0.5f);
    EXPECT_FLOAT_EQ(out[480 * 2], 0.25f);  // the shot is over, the source plays on
    EXPECT_TRUE(mixer.status(id).isPlaying());
    // One-shots play on a stopped source too, and stop() ends them.
    mixer.stop(id);
    mixer.playOneShot(id, dcClip(0.5f, 1.0f), 1.0f);
    // Only 10 frames of the one second shot are used up, so the silence after the next stop()
    // comes from the stop and not from the shot running out.
    EXPECT_FLOAT_EQ(mixer.mix(10)[0], 0.5f);
    mixer.stop(id);
    EXPECT_FLOAT_EQ(mixer.mix(10)[0], 0.0f);
}

TEST_F(MixerFixture, PauseHoldsThePositionAndUnPauseResumes) {
    // A ramp makes the position audible: each output sample is its own frame index.
    std::vector<float> ramp(48000);
    // Dividing by a power of two keeps each index exact in a float, and the largest value, 47999 /
    // 65536, stays below full scale, so the limiter cannot disturb the reading.
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i) / 65536.0f;
    VoiceId id = voice(AudioClip::create("ramp", ramp, 1, 48000));
    mixer.play(id);
    mixer.mix(1000);
    mixer.pause(id);
    auto paused = mixer.mix(500);
    EXPECT_EQ(rms(paused, 0), 0.0);
    EXPECT_NEAR(mixer.status(id).time, 1000.0 / 48000.0, 1e-9);
    EXPECT_FALSE(mixer.status(id).isPlaying());
    mixer.unPause(id);
    auto resumed = mixer.mix(10);
    EXPECT_FLOAT_EQ(resumed[0], 1000.0f / 65536.0f);
    // play() on a paused source resumes too; play() on a playing one restarts.
    mixer.pause(id);
    mixer.play(id);
    // The 1000 frames before the pause and the 10 after it put the voice at frame 1010. The 500
    // frames mixed during the pause must not count.
    EXPECT_FLOAT_EQ(mixer.mix(1)[0], 1010.0f / 65536.0f);
    mixer.play(id);
    EXPECT_FLOAT_EQ(mixer.mix(1)[0], 0.0f);
    EXPECT_FLOAT_EQ(mixer.mix(1)[0], 1.0f / 65536.0f);
    // Setting the clip, even the same one, rewinds and stops.
    mixer.mix(100);
    mixer.setClip(id, AudioClip::create("ramp", ramp, 1, 48000));
    EXPECT_FALSE(mixer.status(id).isPlaying());
    EXPECT_DOUBLE_EQ(mixer.status(id).time, 0.0);
}

TEST_F(MixerFixture, DelayedPlayStartsAfterTheDelay) {
    VoiceId id = voice(dcClip(0.5f, 1.0f));
    mixer.play(id, 0.25);
    EXPECT_TRUE(mixer.status(id).isPlaying());
    auto out = mixer.mix(24000);
    // 0.25 s is 12000 frames of silence, and the other 12000 of the 24000 mixed advance the clip,
    // which is why its time is again 0.25 s.
    EXPECT_EQ(firstSound(out), 12000u);
    EXPECT_EQ(mixer.status(id).state, VoiceState::Playing);
    EXPECT_NEAR(mixer.status(id).time, 0.25, 1e-9);
    // Pausing during the delay freezes the countdown.
    VoiceId late = voice(dcClip(0.5f, 1.0f));
    // The first voice would sound from frame 0 and hide the moment the second one starts.
    mixer.stop(id);
    mixer.play(late, 0.01);  // 480 frames
    mixer.mix(200);
    mixer.pause(late);
    mixer.mix(1000);
    mixer.unPause(late);
    EXPECT_EQ(mixer.status(late).state, VoiceState::Scheduled);
    // Of the 480 frames of delay, 200 passed before the pause and the 1000 mixed while paused do
    // not count, which leaves 280.
    EXPECT_EQ(firstSound(mixer.mix(1000)), 280u);
}

TEST_F(MixerFixture, ListenerPauseSilencesAllButTheExemptVoices) {
    VoiceParams exempt;
    exempt.ignoreListenerPause = true;
    // The two levels differ so that the sum names the voices: 0.125 is the exempt one alone, 0.375
    // is both.
    VoiceId music = voice(dcClip(0.125f, 1.0f), exempt);
    VoiceId motor = voice(dcClip(0.25f, 1.0f));
    mixer.play(music);
    mixer.play(motor);
    mixer.setListenerPaused(true);
    auto out = mixer.mix(480);
    EXPECT_FLOAT_EQ(out[0], 0.125f);
    EXPECT_FLOAT_EQ(out[479 * 2], 0.125f);
    EXPECT_TRUE(mixer.status(motor).isPlaying());  // still playing, only held
    EXPECT_DOUBLE_EQ(mixer.status(motor).time, 0.0);
    EXPECT_NEAR(mixer.status(music).time, 0.01, 1e-9);
    mixer.setListenerPaused(false);
    EXPECT_FLOAT_EQ(mixer.mix(1)[0], 0.375f);
}

TEST_F(MixerFixture, ListenerVolumeScalesAllButTheExemptVoices) {
    VoiceParams exempt;
    exempt.ignoreListenerVolume = true;
    mixer.play(voice(dcClip(0.25f, 1.0f), exempt));
    mixer.play(voice(dcClip(0.25f, 1.0f)));
    mixer.setListenerVolume(0.5f);
    // 0.25 from the exempt voice plus 0.25 * 0.5 from the other. Scaling both would give 0.25 and
    // scaling neither 0.5.
    EXPECT_FLOAT_EQ(mixer.mix(1)[0], 0.375f);
}

TEST_F(MixerFixture, PitchTwoHalvesTheDuration) {
    VoiceParams fast;
    fast.pitch = 2.0f;
    VoiceId id = voice(sineClip(440, 1.0f), fast);
    mixer.play(id);
    // At pitch 2 the 48000 frame clip lasts 24000 output frames. Stopping 10 short and then mixing
    // 20 more brackets the end without relying on the exact frame.
    auto out = mixer.mix(23990);
    EXPECT_TRUE(mixer.status(id).isPlaying());
    EXPECT_NEAR(mixer.status(id).time, 23990.0 * 2 / 48000, 1e-6);
    mixer.mix(20);
    EXPECT_FALSE(mixer.status(id).isPlaying());
    // And the tone is an octave up: 880 Hz has twice the zero crossings of 440 Hz.
    int crossings = 0;
    for (size_t i = 1; i < 23990; ++i)
        if ((out[(i - 1) * 2] < 0) != (out[i * 2] < 0)) ++crossings;
    // The integer arithmetic gives 879. An unchanged 440 Hz tone would give about half of that,
    // far outside the tolerance of 3.
    EXPECT_NEAR(crossings, 2 * 880 * 23990 / 48000, 3);
}

TEST_F(MixerFixture, ClipsAtOtherRatesAreResampled) {
    VoiceId id = voice(dcClip(0.5f, 1.0f, 24000));  // 1 s at 24 kHz
    mixer.play(id);
    // The clip holds 24000 frames that must stretch over 48000 output frames. Played without
    // conversion it would be over halfway through this call.
    mixer.mix(47990);
    EXPECT_TRUE(mixer.status(id).isPlaying());
    mixer.mix(20);
    EXPECT_FALSE(mixer.status(id).isPlaying());
}

TEST_F(MixerFixture, VolumeChangesGlideAndMuteSilences) {
    VoiceParams p;
    p.loop = true;
    VoiceId id = voice(dcClip(1.0f, 0.1f), p);
    mixer.play(id);
    // This one frame matters: it puts the voice at full volume, so the change that follows is a
    // glide and not a start.
    EXPECT_FLOAT_EQ(mixer.mix(1)[0], 1.0f);  // a start takes its volume at once
    p.volume = 0.5f;
    mixer.setParams(id, p);
    auto out = mixer.mix(4800);
    EXPECT_GT(out[0], 0.9f);                 // no step: a step would click
    EXPECT_NEAR(out[4799 * 2], 0.5f, 1e-4);
    p.mute = true;
    mixer.setParams(id, p);
    out = mixer.mix(4800);
    EXPECT_NEAR(out[4799 * 2], 0.0f, 1e-4);
    EXPECT_TRUE(mixer.status(id).isPlaying());
}

TEST_F(MixerFixture, OutputIsLimitedAndBadNumbersAreHarmless) {
    VoiceParams p;
    p.volume = 10.0f;
    mixer.play(voice(dcClip(0.5f, 1.0f), p));
    p.volume = NAN;
    p.pitch = NAN;
    VoiceId odd = voice(dcClip(0.5f, 1.0f), p);
    mixer.play(odd, NAN);
    auto out = mixer.mix(10);
    // The first voice alone reaches 0.5 * 10 = 5 and is held at 1. A NaN from the second voice in
    // this sample would fail the comparison, because NaN equals nothing.
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_TRUE(mixer.status(odd).isPlaying());
}

TEST_F(MixerFixture, EmptyClipsEndOrLoopSilentlyWithoutHanging) {
    VoiceParams looping;
    looping.loop = true;
    VoiceId once = voice(AudioClip::silent("none"));
    VoiceId loop = voice(AudioClip::silent("none"), looping);
    mixer.play(once);
    mixer.play(loop);
    mixer.playOneShot(loop, AudioClip::silent("none"), 1.0f);
    // A loop over zero frames makes no progress when it wraps, so returning from this call at all
    // is part of the check.
    auto out = mixer.mix(1000);
    EXPECT_EQ(rms(out, 0), 0.0);
    EXPECT_FALSE(mixer.status(once).isPlaying());
    EXPECT_TRUE(mixer.status(loop).isPlaying());
}

TEST_F(MixerFixture, DestroyedVoicesGoQuietAndUnknownIdsAreIgnored) {
    VoiceId id = voice(dcClip(0.5f, 1.0f));
    mixer.play(id);
    mixer.mix(10);
    mixer.destroyVoice(id);
    EXPECT_EQ(rms(mixer.mix(10), 0), 0.0);
    mixer.play(id);
    mixer.stop(12345);
    EXPECT_FALSE(mixer.status(id).isPlaying());
    EXPECT_EQ(mixer.voiceCount(), 0u);
    uint64_t epoch = mixer.epoch();
    // Gives clear() a voice to remove, since the count is already zero by now.
    voice(dcClip(0.5f, 1.0f));
    mixer.clear();
    EXPECT_EQ(mixer.voiceCount(), 0u);
    EXPECT_NE(mixer.epoch(), epoch);
}

TEST_F(MixerFixture, ParameterUpdatesWithNobodyPullingStayBounded) {
    // The headless game may send parameters every frame with no device pulling.
    std::vector<VoiceId> ids;
    for (int i = 0; i < 50; ++i) ids.push_back(voice(dcClip(0.1f, 1.0f)));
    for (int frame = 0; frame < 2000; ++frame)
        for (VoiceId id : ids) mixer.setParams(id, VoiceParams{});
    // 100000 updates were sent, yet at most three commands per voice may wait, so a newer
    // parameter set has to take the place of a waiting one.
    EXPECT_LE(mixer.pendingCommands(), 50u * 3);
    for (int i = 0; i < 20000; ++i) mixer.play(ids[0]);  // past the queue limit: applied by the caller
    EXPECT_LE(mixer.pendingCommands(), 5000u);
    EXPECT_TRUE(mixer.status(ids[0]).isPlaying());
}

// Two runs of the same script give the same bits.
TEST(MixerDeterminism, SameCommandsSameOutput) {
    // Each run builds its own Mixer, so nothing but the script can influence the samples.
    auto run = [] {
        Mixer m;
        std::vector<float> all;
        VoiceParams p;
        p.loop = true;
        p.pitch = 1.37f;
        p.lowPass = true;
        VoiceId a = m.createVoice();
        m.setClip(a, sineClip(700, 0.3f));
        m.setParams(a, p);
        m.play(a);
        VoiceId b = m.createVoice();
        m.setClip(b, sineClip(3100, 0.2f, 0.3f, 22050));
        m.play(b, 0.01);
        for (int block = 0; block < 40; ++block) {
            // The volume changes before every block, from 0.5 up to 0.89, which keeps the glide
            // busy across block borders.
            p.volume = 0.5f + 0.01f * float(block);
            m.setParams(a, p);
            if (block == 10) m.playOneShot(b, sineClip(90, 0.05f), 0.7f);
            if (block == 20) m.pause(a);
            if (block == 25) m.unPause(a);
            // Blocks grow from 300 to 573 frames, so events fall at uneven positions: the one-shot
            // at frame 3315, the pause at 7330 and the resume at 9600.
            auto out = m.mix(size_t(300 + block * 7));
            all.insert(all.end(), out.begin(), out.end());
        }
        return all;
    };
    const auto first = run();
    const auto second = run();
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(0, std::memcmp(first.data(), second.data(), first.size() * sizeof(float)));
    // Two silent runs would also match bit for bit, so this makes sure there was sound to compare.
    EXPECT_GT(rms(first, 0), 0.05);
}

// The main thread keeps sending while another thread pulls, as with a real device.
TEST(MixerThreads, CommandsWhileAnotherThreadMixes) {
    // No sample values are checked. The test passes when the calls finish without a crash or
    // deadlock, and a thread sanitizer run can watch the same accesses.
    Mixer m;
    std::atomic<bool> done{false};
    std::thread puller([&] {
        std::vector<float> buf(512 * 2);
        while (!done.load()) m.mix(buf.data(), 512);
    });
    AudioClipPtr clip = dcClip(0.1f, 0.01f);
    std::vector<VoiceId> ids;
    for (int i = 0; i < 2000; ++i) {
        // The first round destroys the only voice and empties the list. This refill runs before
        // the modulo below, so the division never sees a size of zero.
        if (ids.size() < 20) ids.push_back(m.createVoice());
        VoiceId id = ids[size_t(i) % ids.size()];
        m.setClip(id, clip);
        m.play(id);
        m.playOneShot(id, clip, 0.5f);
        (void)m.status(id);
        float spectrum[64];
        if (i % 100 == 0) m.getSpectrumData(spectrum, 64, 0, FftWindow::Triangle);
        if (i % 7 == 0) {
            m.destroyVoice(ids.back());
            ids.pop_back();
        }
    }
    // Has to come before join(): the puller leaves its loop only on this flag, and join() would
    // otherwise wait forever.
    done.store(true);
    puller.join();
    SUCCEED();
}

}  // namespace
