/*
 * Checks audio sources, the listener and the low-pass component by reading the samples that
 * Mixer::main() puts out. In the fixture's tests audio time moves only as far as the test pulls
 * it: set up sources, call frame() to send changes made while playing, then call mix() and
 * compare. At 48000 frames a second, 4800 frames are a tenth of a second, which is where most
 * expected positions come from. The engine and mixer are global state, so the fixture resets both
 * around each test. The last tests replace the manual output with ones that advance by engine
 * frames or from a device thread.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_low_pass_filter.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/mixer.h"
#include "engine/core/log.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "tests/engine/audio/audio_test_util.h"

using namespace engine;
using namespace audio_test;

namespace {

// A scene with the audio system on the manual output: frames send the
// sources' settings, the test pulls the mixer itself.
class AudioScene : public ::testing::Test {
protected:
    // The resets run here as well as in TearDown, so a test starts fresh even after one that did
    // not clean up. They must come before addSystem, or they would undo the setup.
    void SetUp() override {
        Engine::resetForTests();
        resetAudioStatics();
        Engine::addSystem(createAudioSystem("manual"));
        GameObject* ears = GameObject::create("Camera");
        listener = ears->addComponent<AudioListener>();
    }
    void TearDown() override {
        Engine::resetForTests();
        resetAudioStatics();
    }
    // Play on awake is turned off so the source stays silent until play() is called. A null clip
    // is accepted, which the one-shot test uses.
    AudioSource* source(AudioClipPtr clip, Vector3 position = {}, bool play = false) {
        GameObject* go = GameObject::create("Speaker");
        go->transform()->setPosition(position);
        AudioSource* s = go->addComponent<AudioSource>();
        s->setPlayOnAwake(false);
        s->setClip(std::move(clip));
        if (play) s->play();
        return s;
    }
    // Needed after changing a setting on a source that is already playing; it returns no audio
    // itself.
    void frame() { Engine::runFrame(1.0f / 60.0f); }
    // Samples are interleaved stereo, so frame i has its left sample at i * 2. mix(4800)[4799 * 2]
    // is therefore the last left sample, read where a gliding volume has had time to settle.
    std::vector<float> mix(size_t frames) { return Mixer::main().mix(frames); }

    AudioListener* listener = nullptr;
};

TEST(DistanceAttenuation, RolloffCurves) {
    struct Case {
        AudioRolloffMode mode;
        float distance, minD, maxD, gain;
    };
    // Logarithmic gain is minD / distance, held at 1 inside the minimum: 5 / 20 = 0.25. Linear
    // gain is (maxD - distance) / (maxD - minD): (11 - 6) / 10 = 0.5. With minD equal to maxD that
    // would divide by zero, so a step is expected instead, 1 at distance 3 and 0 at 6. A NaN
    // distance must give silence, not a NaN gain.
    const Case cases[] = {
        {AudioRolloffMode::Logarithmic, 0.5f, 1, 500, 1.0f},   {AudioRolloffMode::Logarithmic, 1, 1, 500, 1.0f},
        {AudioRolloffMode::Logarithmic, 10, 1, 500, 0.1f},     {AudioRolloffMode::Logarithmic, 20, 5, 500, 0.25f},
        {AudioRolloffMode::Logarithmic, 1000, 1, 100, 0.01f},  // held at its value at the maximum
        {AudioRolloffMode::Linear, 1, 1, 11, 1.0f},            {AudioRolloffMode::Linear, 6, 1, 11, 0.5f},
        {AudioRolloffMode::Linear, 11, 1, 11, 0.0f},           {AudioRolloffMode::Linear, 50, 1, 11, 0.0f},
        {AudioRolloffMode::Linear, 3, 5, 5, 1.0f},             {AudioRolloffMode::Linear, 6, 5, 5, 0.0f},
        {AudioRolloffMode::Logarithmic, NAN, 1, 500, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(distanceAttenuation(c.distance, c.minD, c.maxD, c.mode), c.gain, 1e-6)
            << int(c.mode) << " at " << c.distance;
}

TEST_F(AudioScene, SpatialSourcesFadeWithDistanceToTheListener) {
    // Off the origin, so that a gain worked out from the world position instead of the distance to
    // the listener would fail. near is 1 unit away and keeps its full 0.5; far is 10 away and
    // drops to a tenth, 0.05. One source plays at a time, so a single sample shows its gain.
    listener->transform()->setPosition({100, 0, 0});
    AudioSource* near = source(dcClip(0.5f, 1.0f), {100, 0, 1}, false);
    AudioSource* far = source(dcClip(0.5f, 1.0f), {100, 0, 10}, false);
    AudioSource* flat = source(dcClip(0.5f, 1.0f), {100, 0, 10}, false);
    near->setSpatial(true);
    far->setSpatial(true);
    near->play();
    EXPECT_FLOAT_EQ(mix(1)[0], 0.5f);
    near->stop();
    far->play();
    EXPECT_NEAR(mix(1)[0], 0.05f, 1e-6);
    far->stop();
    flat->play();  // not spatial: distance means nothing
    EXPECT_FLOAT_EQ(mix(1)[0], 0.5f);
    flat->stop();

    // Half spatial: half way between full volume and the attenuated one.
    far->setSpatialBlend(0.5f);
    // Half way between a gain of 1 and one of 0.1 is 0.55. The blend was set before play(), and
    // the level must be right with no frame() in between.
    far->play();
    EXPECT_NEAR(mix(1)[0], 0.5f * 0.55f, 1e-6);
    // Moving the listener is heard once the frame sends the new distance.
    far->setSpatialBlend(1.0f);
    far->setRolloffMode(AudioRolloffMode::Linear);
    far->setMaxDistance(20.0f);
    // far stands at z = 10, so the listener is now 20 away, exactly the maximum, where the linear
    // curve reaches zero. Moving it to z = 10 below makes the distance 0 and the level full again.
    listener->transform()->setPosition({100, 0, 30});
    frame();
    auto out = mix(4800);
    EXPECT_NEAR(out[4799 * 2], 0.0f, 1e-4);
    listener->transform()->setPosition({100, 0, 10});
    frame();
    out = mix(4800);
    EXPECT_NEAR(out[4799 * 2], 0.5f, 1e-4);
}

TEST_F(AudioScene, TransportThroughTheComponent) {
    // The clip is 4800 frames long. 2400 are played, the 2400 mixed during the pause must not
    // count, and 2300 more reach frame 4700, still inside the clip. The last 200 run past the end,
    // which stops the source and rewinds its time to 0.
    AudioSource* s = source(dcClip(0.5f, 0.1f));
    EXPECT_FALSE(s->isPlaying());
    s->play();
    EXPECT_TRUE(s->isPlaying());
    mix(2400);
    s->pause();
    EXPECT_FALSE(s->isPlaying());
    mix(2400);
    EXPECT_NEAR(s->time(), 0.05f, 1e-6);
    s->unPause();
    mix(2300);
    EXPECT_TRUE(s->isPlaying());
    mix(200);
    EXPECT_FALSE(s->isPlaying());  // a one-shot (non-looping) clip ends by itself
    EXPECT_EQ(s->time(), 0.0f);

    s->setLoop(true);
    s->play();
    // Three whole loops plus 480 frames, so the position is 480 / 48000 = 0.01 s.
    mix(4800 * 3 + 480);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.01f, 1e-5);
    s->stop();
    EXPECT_FALSE(s->isPlaying());

    s->setLoop(false);
    // A delayed source counts as playing while it waits. Half a second is 24000 frames of silence,
    // so the first sound is at index 24000.
    s->playDelayed(0.5f);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(firstSound(mix(48000)), 24000u);

    // The delayed clip has run out by now, as 24000 + 4800 is less than 48000, so this seeks a
    // source that is not playing.
    s->setTime(0.02f);
    EXPECT_NEAR(s->time(), 0.02f, 1e-6);
}

TEST_F(AudioScene, PitchTwoHalvesTheDurationThroughTheComponent) {
    AudioSource* s = source(sineClip(300, 1.0f));
    s->setPitch(2.0f);
    s->play();
    // One second at double speed lasts 24000 output frames: 23900 is just short of the end and
    // 24100 just past it.
    mix(23900);
    EXPECT_TRUE(s->isPlaying());
    mix(200);
    EXPECT_FALSE(s->isPlaying());
    // Out-of-range values are clamped by the setters, pitch to MaxPitch and volume to 1.
    s->setPitch(10.0f);
    EXPECT_EQ(s->pitch(), AudioSource::MaxPitch);
    s->setVolume(2.0f);
    EXPECT_EQ(s->volume(), 1.0f);
}

TEST_F(AudioScene, GlobalPauseHoldsAllButExemptSources) {
    AudioSource* game = source(dcClip(0.25f, 1.0f), {}, true);
    AudioSource* menu = source(dcClip(0.125f, 1.0f));
    // The exemption is set before play(), which is why this source is not started by the helper as
    // the other one is.
    menu->setIgnoreListenerPause(true);
    menu->play();
    AudioListener::setPause(true);
    EXPECT_TRUE(AudioListener::pause());
    auto out = mix(4800);
    EXPECT_FLOAT_EQ(out[4799 * 2], 0.125f);
    // The pause came before anything was mixed, so the held source is still at 0. It keeps
    // reporting that it plays, unlike after its own pause().
    EXPECT_EQ(game->time(), 0.0f);
    EXPECT_TRUE(game->isPlaying());
    AudioListener::setPause(false);
    // Both sources are heard again: 0.25 + 0.125 = 0.375. Half the listener volume then gives
    // 0.1875.
    EXPECT_FLOAT_EQ(mix(1)[0], 0.375f);
    AudioListener::setVolume(0.5f);
    EXPECT_NEAR(mix(4800)[4799 * 2], 0.1875f, 1e-5);  // glides there, as any volume change
    AudioListener::resetStatics();
    EXPECT_EQ(AudioListener::volume(), 1.0f);
}

TEST_F(AudioScene, LowPassFilterComponentMuffles) {
    AudioSource* s = source(sineClip(5000, 1.0f, 0.5f));
    s->setLoop(true);
    AudioLowPassFilter* filter = s->gameObject()->addComponent<AudioLowPassFilter>();
    EXPECT_EQ(filter->cutoffFrequency(), 5000.0f);
    EXPECT_EQ(filter->lowpassResonanceQ(), 1.0f);
    s->play();
    // A sine of amplitude 0.5 has an RMS of 0.5 / sqrt(2), about 0.354. Measured against that, 0
    // dB means the tone passes unchanged.
    const double open = 0.5 / std::sqrt(2.0);
    double db = 20 * std::log10(rms(mix(24000), 0, 4000) / open);
    EXPECT_LE(db, -12.0);
    // Switched off, the tone comes back once the frame sends the change.
    filter->setEnabled(false);
    frame();
    db = 20 * std::log10(rms(mix(24000), 0, 4000) / open);
    EXPECT_NEAR(db, 0.0, 0.1);
    filter->setEnabled(true);
    // A cutoff far above the 5000 Hz tone lets it through nearly untouched even with the filter
    // on.
    filter->setCutoffFrequency(20000);
    frame();
    db = 20 * std::log10(rms(mix(24000), 0, 4000) / open);
    EXPECT_NEAR(db, 0.0, 1.0);
}

TEST_F(AudioScene, ListenerSpectrumOfAOneKilohertzSource) {
    AudioSource* s = source(sineClip(1000, 1.0f, 0.5f));
    s->setLoop(true);
    s->play();
    // The spectrum and output calls read audio that has already been mixed, so some has to be
    // pulled first.
    mix(9600);
    std::vector<float> spectrum(64);
    AudioListener::getSpectrumData(spectrum, 0, FftWindow::Triangle);
    const int peak = int(std::max_element(spectrum.begin(), spectrum.end()) - spectrum.begin());
    // 1000 / 375 is 2.67, which rounds to band 3. The fixed number below also catches an error
    // shared by spectrumBandOf and the spectrum.
    EXPECT_EQ(peak, spectrumBandOf(1000, 64, Mixer::main().sampleRate()));
    EXPECT_EQ(peak, 3);  // 375 Hz bands: band 3 spans 937.5 .. 1312.5 Hz
    // A 1000 Hz period is 48 samples, so 256 samples hold more than five and must include a peak
    // near 0.5.
    std::vector<float> samples(256);
    AudioListener::getOutputData(samples, 1);
    EXPECT_GT(*std::max_element(samples.begin(), samples.end()), 0.45f);
}

TEST_F(AudioScene, PlayOnAwakeDisableAndDestroy) {
    GameObject* go = GameObject::create("Music");
    // The object is inactive while the clip and loop are set, so that activating it is what
    // triggers play on awake, with a clip in place.
    go->setActive(false);
    AudioSource* s = go->addComponent<AudioSource>();
    EXPECT_TRUE(s->playOnAwake());
    s->setClip(dcClip(0.5f, 1.0f));
    s->setLoop(true);
    go->setActive(true);
    EXPECT_TRUE(s->isPlaying());
    s->setEnabled(false);
    EXPECT_FALSE(s->isPlaying());
    {
        LogCapture log;
        s->play();
        s->play();
        EXPECT_FALSE(s->isPlaying());
        // Two refused calls to play() must give a single log line.
        EXPECT_EQ(log.count("Can not play a disabled audio source"), 1u);
    }
    s->setEnabled(true);  // enabling again plays again
    EXPECT_TRUE(s->isPlaying());
    // Counted while the source is playing, so that destroying its object can be seen to release
    // exactly one voice.
    const size_t voices = Mixer::main().voiceCount();
    destroyImmediate(go);
    EXPECT_EQ(Mixer::main().voiceCount(), voices - 1);
    EXPECT_EQ(rms(mix(100), 0), 0.0);
}

TEST_F(AudioScene, InstantiatedCopiesPlayOnTheirOwn) {
    AudioSource* original = source(dcClip(0.25f, 1.0f));
    original->setLoop(true);
    original->play();
    GameObject* copyObject = Object::instantiate(original->gameObject());
    AudioSource* copy = copyObject->getComponent<AudioSource>();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->clip(), original->clip());
    EXPECT_TRUE(copy->loop());
    // The copy takes over the clip and the loop setting but not the playing state. Play on awake
    // was off in the original, so nothing starts it until play().
    EXPECT_FALSE(copy->isPlaying());
    copy->play();
    // Two voices of 0.25 add up to 0.5; stopping the original must leave the copy's 0.25.
    EXPECT_FLOAT_EQ(mix(1)[0], 0.5f);
    original->stop();
    EXPECT_TRUE(copy->isPlaying());
    EXPECT_FLOAT_EQ(mix(1)[0], 0.25f);
}

TEST_F(AudioScene, OneShotsAndTwoListeners) {
    AudioSource* s = source(nullptr);
    s->setVolume(0.5f);
    // The clip level, the source volume and the one-shot scale multiply: 0.5 * 0.5 * 0.5 = 0.125.
    // One-shots do not make isPlaying() true. The clip is 480 frames long, so one frame plus 480
    // takes it past its end.
    s->playOneShot(dcClip(0.5f, 0.01f), 0.5f);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FLOAT_EQ(mix(1)[0], 0.125f);
    mix(480);
    EXPECT_EQ(mix(1)[0], 0.0f);

    LogCapture log;
    GameObject* second = GameObject::create("Second camera");
    second->transform()->setPosition({0, 0, 50});
    AudioListener* other = second->addComponent<AudioListener>();
    EXPECT_EQ(log.count("audio listeners"), 1u);
    // The newest enabled listener takes over, and disabling it hands the role back to the
    // fixture's.
    EXPECT_EQ(AudioListener::current(), other);
    other->setEnabled(false);
    EXPECT_EQ(AudioListener::current(), listener);
}

TEST_F(AudioScene, SourcesSurviveAMixerReset) {
    AudioSource* s = source(dcClip(0.5f, 1.0f), {}, true);
    // Clearing the mixer stops the source, yet play() must bring back its sound without the clip
    // being set again.
    Mixer::main().clear();
    EXPECT_FALSE(s->isPlaying());
    s->play();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FLOAT_EQ(mix(1)[0], 0.5f);
}

// --- outputs -------------------------------------------------------------------

TEST(AudioOutputs, NullOutputAdvancesWithFramesAndNeverStartsSdl) {
    Engine::resetForTests();
    resetAudioStatics();
    auto system = createAudioSystem("null");
    // Read before the move below, which leaves the local pointer empty.
    EXPECT_EQ(system->output()->name(), "null");
    Engine::addSystem(std::move(system));
    GameObject* go = GameObject::create("Speaker");
    AudioSource* s = go->addComponent<AudioSource>();
    s->setClip(dcClip(0.5f, 0.5f));
    s->play();
    // No one calls mix() here: 25 frames of 0.01 s must move the source by 0.25 s, with about one
    // frame of tolerance. The 30 frames below bring the total to 0.55 s, past the end of the 0.5 s
    // clip.
    for (int i = 0; i < 25; ++i) Engine::runFrame(0.01f);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.25f, 0.011f);
    for (int i = 0; i < 30; ++i) Engine::runFrame(0.01f);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FALSE(sdlAudioStarted());
    Engine::resetForTests();
    resetAudioStatics();
}

TEST(AudioOutputs, UnknownModeFallsBackToNull) {
    // The capture has to exist before the system is created, since that is when the message is
    // logged.
    LogCapture log;
    auto system = createAudioSystem("speakers");
    EXPECT_EQ(system->output()->name(), "null");
    EXPECT_EQ(log.count("unknown output"), 1u);
}

TEST(AudioOutputs, DeviceOutputPullsTheMixerOnItsOwnThread) {
    // Tests have no sound card: SDL's dummy driver stands in, and still calls back in real time.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Engine::resetForTests();
    resetAudioStatics();
    {
        auto system = createAudioSystem("device");
        EXPECT_EQ(system->output()->name(), "SDL dummy");
        EXPECT_TRUE(sdlAudioStarted());
        // The system is not added to the engine and no frames are run, so the voice is set up
        // directly on the mixer and advances only when the device thread pulls it.
        VoiceId id = Mixer::main().createVoice();
        Mixer::main().setClip(id, dcClip(0.5f, 0.05f));
        Mixer::main().play(id);
        // The wait below ends as soon as the 0.05 s clip does, and gives up after 500 sleeps of 20
        // ms, about 10 seconds.
        const uint64_t before = Mixer::main().framesMixed();
        // Generous: under a loaded sanitizer run the dummy driver may call back late.
        for (int i = 0; i < 500 && Mixer::main().status(id).isPlaying(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(Mixer::main().status(id).isPlaying());
        EXPECT_GT(Mixer::main().framesMixed(), before);
        // Shut down by hand because the engine does not hold this system, and before the statics
        // are reset, so that the device thread is no longer using the mixer.
        system->shutdown();
        EXPECT_FALSE(sdlAudioStarted());
    }
    resetAudioStatics();
}

}  // namespace
