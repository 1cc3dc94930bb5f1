#include "core/sound_handler.h"

#include <cmath>
#include <map>
#include <numbers>

#include "engine/audio/mixer.h"
#include "engine/math/random.h"
#include "tests/core/core_fixture.h"

namespace {

using engine::AudioClip;
using engine::AudioClipPtr;
using engine::GameObject;

AudioClipPtr tone(const std::string& name, float seconds = 2.0f) {
    return AudioClip::create(name, std::vector<float>(static_cast<size_t>(seconds * 8000), 0.1f), 1, 8000);
}

class SoundHandlerTest : public CoreTest {
protected:
    SoundHandler* handler() {
        if (!SoundHandler::self) GameObject::create("sounds")->addComponent<SoundHandler>();
        return SoundHandler::self.get();
    }
};

TEST_F(SoundHandlerTest, CategoriesOutsideTheTableOrWithoutAHandlerAreEmpty) {
    EXPECT_TRUE(SoundHandler::getClip(SoundHandler::Sounds::hey).empty());
    SoundHandler::playClip(SoundHandler::Sounds::hey);  // no handler: nothing, no failure
    SoundHandler* h = handler();
    h->clip_smash = {tone("smash")};
    h->clip_hey = {tone("hey")};
    EXPECT_EQ(SoundHandler::getClip(18).size(), 1u);
    EXPECT_TRUE(SoundHandler::getClip(19).empty());
    EXPECT_TRUE(SoundHandler::getClip(-1).empty());
    EXPECT_EQ(SoundHandler::randomClip(SoundHandler::Sounds::woo), nullptr);

    // The table's arrays, as the categories name them.
    h->clip_pthanks = {tone("pthanks")};
    h->clip_alarm = {tone("alarm")};
    EXPECT_EQ(SoundHandler::getClip(SoundHandler::Sounds::police_thanks)[0]->name(), "pthanks");
    EXPECT_EQ(SoundHandler::getClip(SoundHandler::Sounds::alarmbell)[0]->name(), "alarm");
    EXPECT_EQ(SoundHandler::getClip(SoundHandler::Sounds::clip_smash)[0]->name(), "smash");
}

TEST_F(SoundHandlerTest, OneClipAtATime) {
    SoundHandler* h = handler();
    ASSERT_TRUE(h->mySource);
    EXPECT_FALSE(h->mySource->playOnAwake());
    EXPECT_FALSE(h->mySource->loop());
    h->clip_hey = {tone("hey")};
    h->clip_ouch = {tone("ouch")};

    SoundHandler::playClip(SoundHandler::Sounds::woo);  // empty category: nothing plays
    EXPECT_FALSE(h->mySource->isPlaying());

    SoundHandler::playClip(SoundHandler::Sounds::hey);
    SoundHandler::playClip(SoundHandler::Sounds::ouch);
    EXPECT_EQ(h->mySource->clip()->name(), "ouch");
    EXPECT_TRUE(h->mySource->isPlaying());
    EXPECT_FLOAT_EQ(h->mySource->time(), 0.0f);
    EXPECT_FLOAT_EQ(h->mySource->volume(), 0.44f);
}

TEST_F(SoundHandlerTest, RandomClipReachesEveryClip) {
    engine::Random::initState(7);
    handler()->clip_thanks = {tone("a"), tone("b"), tone("c")};
    std::map<std::string, int> seen;
    for (int i = 0; i < 300; ++i) ++seen[SoundHandler::randomClip(SoundHandler::Sounds::thanks)->name()];
    ASSERT_EQ(seen.size(), 3u);
    for (auto& [name, count] : seen) EXPECT_GT(count, 60) << name;
}

class ChoonsTest : public CoreTest {
protected:
    Choons* music = nullptr;
    engine::AudioSource* source = nullptr;
    engine::AudioLowPassFilter* filter = nullptr;

    void SetUp() override {
        CoreTest::SetUp();
        GameObject::create("managers")->addComponent<GameManager>();
        GameObject* object = GameObject::create("music");
        source = object->addComponent<engine::AudioSource>();
        source->setPlayOnAwake(false);
        filter = object->addComponent<engine::AudioLowPassFilter>();
        music = object->addComponent<Choons>();
        music->clipGarage = tone("garage", 10);
        music->clipGame = tone("race", 10);
        frame();
    }
};

// A race current and playing, or none: what the music reads as mid-race.
void setMidRace(bool on) {
    if (!on) {
        RaceManager::currentRace.reset();
        return;
    }
    if (!RaceManager::currentRace)
        RaceManager::currentRace = engine::GameObject::create("track")->addComponent<RaceHandler>();
    RaceManager::currentRace->myState = RaceHandler::RaceState::PLAYING;
}

TEST_F(ChoonsTest, TrackFollowsTheRaceScreens) {
    struct Case {
        const char* name;
        bool intro, midRace, eval, quitDialog;
        int track;
    };
    const Case cases[] = {
        {"nothing", false, false, false, false, 0},
        {"intro", true, false, false, false, 2},
        {"race", false, true, false, false, 2},
        {"result screen", false, false, true, false, 2},
        {"race under the quit dialog", false, true, false, true, 0},
    };
    for (const Case& c : cases) {
        Quib_MissionStart::doingIntro = c.intro;
        setMidRace(c.midRace);
        Quib_Eval::doingEval = c.eval;
        StateManager::_backScreenOpen = c.quitDialog;
        EXPECT_EQ(Choons::wantedTrack(), c.track) << c.name;
    }
}

TEST_F(ChoonsTest, EveryChangeOfTrackStartsFromTheBeginning) {
    setMidRace(true);
    frame();
    EXPECT_EQ(music->isPlaying, 2);
    EXPECT_EQ(source->clip()->name(), "race");
    EXPECT_TRUE(source->isPlaying());
    source->setTime(3.0f);

    StateManager::backScreenOpened();  // the race track pauses under the quit dialog
    frame();
    EXPECT_EQ(music->isPlaying, 0);
    EXPECT_FALSE(source->isPlaying());

    StateManager::backScreenClosed();
    frame();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_LT(source->time(), 0.5f);
}

TEST_F(ChoonsTest, ResultScreenMuffles) {
    setMidRace(true);
    frame();
    EXPECT_FALSE(filter->enabled());
    Quib_Eval::doingEval = true;
    frame();
    EXPECT_TRUE(filter->enabled());
    EXPECT_EQ(music->isPlaying, 2);
}

// The garage vehicle screen shown through the menu manager, with meter bars.
TEST_F(ChoonsTest, GarageTrackWithItsMeterUnderTheGarageScreen) {
    GameObject* menus = GameObject::create("menus");
    GameObject* screen = GameObject::create("quib_purchase", menus->transform());
    auto* purchase = screen->addComponent<Quib_Purchase>();
    screen->setActive(false);
    menus->addComponent<QuibManager>();
    // More bars than the meter holds, starting near the top of the spectrum.
    for (int i = 0; i < 20; ++i) {
        auto* bar = GameObject::create("bar", screen->transform())->addComponent<engine::UISprite>();
        purchase->vuList.emplace_back(bar);
    }
    music->startOffset = 60;

    QuibManager::show("quib_purchase");
    ASSERT_TRUE(QuibManager::activeMenus());
    EXPECT_TRUE(Quib_Purchase::isOpen);
    frame();
    EXPECT_EQ(music->isPlaying, 1);
    EXPECT_EQ(source->clip()->name(), "garage");
    // The screen's pop-up puts the player in the garage, where the menu track
    // is clear; over the world it is muffled.
    EXPECT_FALSE(filter->enabled());
    GameManager::setPlayerInGarage(false);
    frames(5);
    EXPECT_TRUE(filter->enabled());
}

// The meter shows the spectrum of what is heard. A pure tone of amplitude
// 0.5 centred on a band reads 0.5 there; a triangle window leaks 4 / (pi k)^2
// of it into the bands an odd k away and nothing into those an even k away.
// Each bar eases toward band value x 60 at 2 per second.
TEST_F(ChoonsTest, MeterBarsFollowTheSpectrumOfWhatIsHeard) {
    engine::Engine::addSystem(engine::createAudioSystem("manual"));
    // 64 bands of 48000 / 128 = 375 Hz: band 8 is centred on 3000 Hz.
    constexpr int kToneBand = 8;
    constexpr int rate = engine::Mixer::DefaultSampleRate;
    constexpr float pi = std::numbers::pi_v<float>;
    std::vector<float> sine(rate * 10);
    for (size_t i = 0; i < sine.size(); ++i) sine[i] = 0.5f * std::sin(2.0f * pi * 3000.0f * float(i) / float(rate));
    music->clipGarage = AudioClip::create("tone", std::move(sine), 1, rate);

    GameObject* menus = GameObject::create("menus");
    GameObject* screen = GameObject::create("quib_purchase", menus->transform());
    auto* purchase = screen->addComponent<Quib_Purchase>();
    screen->setActive(false);
    menus->addComponent<QuibManager>();
    std::vector<engine::UISprite*> bars;
    for (int i = 0; i < Choons::kBars; ++i) {
        bars.push_back(GameObject::create("bar", screen->transform())->addComponent<engine::UISprite>());
        bars.back()->topAnchor.set(screen, 0.0f, 0.0f);
        purchase->vuList.emplace_back(bars.back());
    }
    music->startOffset = 4;  // bar i shows band i + 4
    GameManager::setPlayerInGarage(true);
    QuibManager::show("quib_purchase");

    constexpr int kFrames = 60;
    for (int i = 0; i < kFrames; ++i) {
        frame();
        engine::Mixer::main().mix(rate / 60);
    }
    ASSERT_EQ(music->isPlaying, 1);

    // Eased over the frames the tone was heard: the first frame starts the music.
    const float eased = 1.0f - std::pow(1.0f - 2.0f / 60.0f, float(kFrames - 1));
    const float peak = 0.5f * 60.0f * eased;  // about 26
    const int peakBar = kToneBand - music->startOffset;
    for (int i = 0; i < Choons::kBars; ++i) {
        const int k = std::abs(i - peakBar);
        const float share = k == 0 ? 1.0f : k % 2 == 1 ? 4.0f / (pi * pi * float(k * k)) : 0.0f;
        EXPECT_NEAR(music->posTarget[size_t(i)], peak * share, 0.01f * peak) << "bar " << i;
        // The bar's top anchor carries the height.
        EXPECT_FLOAT_EQ(bars[size_t(i)]->topAnchor.absolute, music->posTarget[size_t(i)]) << "bar " << i;
    }
}

}  // namespace
