// The race intro: the title and typed rules, the start timeline's strict
// marks and their order in a long frame, the hand-over, and intros that have
// no race timeline to run.

#include <array>

#include "core/tt.h"
#include "engine/scene/time.h"
#include "menus/quib_mission_start.h"
#include "tests/menus/screens_fixture.h"
#include "world/mission_handler.h"
#include "world/mission_manager.h"

namespace menus_test {
namespace {

using engine::GameObject;

class IntroTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        build(buildIntroScreen);
        RaceManager::isFirstRace = false;
    }
    static Quib_MissionStart* intro() {
        return static_cast<Quib_MissionStart*>(QuibManager::self->getMenu("quib_missionstart"));
    }
    // Seconds of game time since the intro popped up.
    float elapsed() const { return engine::Time::time() - intro()->poppedUpTime; }
    // Runs 1/64 s frames until `seconds` after the pop-up.
    void runTo(float seconds) {
        while (elapsed() < seconds - 1e-6f) frame();
    }
    // The HUD's three flash lines, newest first (the third faded).
    std::array<std::string, 3> lines() const { return {hud->string1, hud->string2, hud->string3}; }
};

TEST_F(IntroTest, RaceIntroTitlesTheRaceAndTypesItsRulesWithoutEverShowingHalfATag) {
    race(0);
    Quib_MissionStart::show();
    EXPECT_TRUE(Quib_MissionStart::doingIntro);
    EXPECT_TRUE(StateManager::_evalIntroOpen);
    EXPECT_EQ(RaceManager::currentRace->myState, RaceHandler::RaceState::INTRO);
    EXPECT_EQ(text("intro_title"), "[ffff88]01[-] : Round the Block!");
    EXPECT_EQ(text("intro_description"), "...");

    const std::string rules = ":star::star::star: - Finish [ffff60]Top 3[-]\n:star: - No major crashes.";
    EXPECT_EQ(Quib_MissionStart::rulesText(false, RaceHandler::miniStringForBonusType(RaceHandler::BONUSTYPE::NOCRASH)),
              rules);
    std::string last = "...";
    bool sawEmpty = false;
    while (elapsed() < 5.4f) {
        frame();
        const std::string now = text("intro_description");
        if (now == last) continue;
        sawEmpty |= now.empty();
        // Whatever is shown is a whole prefix: no tag or symbol cut in two.
        EXPECT_EQ(rules.compare(0, now.size(), now), 0) << now;
        for (const char* cut : {"[ffff6", "[-", ":sta", ":star"})
            if (now.size() >= 5) {
                EXPECT_NE(now.substr(now.size() - std::string(cut).size()), cut) << now;
            }
        last = now;
    }
    EXPECT_TRUE(sawEmpty) << "the first frame up shows the empty text";
    EXPECT_EQ(last, rules) << "typed in full before the hand-over";
}

TEST_F(IntroTest, TypedPartStopsBeforeATagOrSymbolItWouldCut) {
    const std::string rules = ":star: - Finish [ffff60]Top 3[-]";
    const struct {
        int chars;
        const char* shown;
    } cases[] = {
        {0, ""},
        {3, ""},                                   // inside ":star:"
        {6, ":star:"},
        {9, ":star: - "},
        {18, ":star: - Finish "},                  // inside "[ffff60]"
        {24, ":star: - Finish [ffff60]"},
        {27, ":star: - Finish [ffff60]Top"},
        {30, ":star: - Finish [ffff60]Top 3"},     // inside "[-]"
        {31, ":star: - Finish [ffff60]Top 3"},
        {32, ":star: - Finish [ffff60]Top 3[-]"},
        {99, ":star: - Finish [ffff60]Top 3[-]"},
    };
    for (const auto& c : cases) EXPECT_EQ(Quib_MissionStart::typedPart(rules, c.chars), c.shown) << c.chars;
    // A bracket that is no tag is typed as it comes.
    EXPECT_EQ(Quib_MissionStart::typedPart("a [b] c", 3), "a [");
}

TEST_F(IntroTest, FirstRaceIsTheQuickTutorialWithTheSameTimeline) {
    race(0);
    RaceManager::isFirstRace = true;
    Quib_MissionStart::show();
    EXPECT_EQ(text("intro_title"), "[ffff88] Quick Tutorial [-]");
    runTo(5.2f);
    EXPECT_EQ(text("intro_description"), ":nostar: No stars here! Strap in, driver.");
    EXPECT_TRUE(Quib_MissionStart::race_doneGo);
}

// The marks are strict and on game time: at exactly 2.0 s no "3", one frame later "3".
TEST_F(IntroTest, TimelineMarksAreStrictAndEachStepRunsOnce) {
    race(3);
    Quib_MissionStart::show();
    // 1.8 s falls between two frames of 1/64 s: the last one before it shows no HUD.
    while (elapsed() + kFrame < 1.8f) frame();
    EXPECT_FALSE(Quib_MissionStart::race_doneX);
    EXPECT_TRUE(Screen_Manager::Instance->firstTime);
    frame();
    EXPECT_TRUE(Quib_MissionStart::race_doneX);
    EXPECT_FALSE(Screen_Manager::Instance->firstTime) << "the HUD was shown";
    runTo(2.0f);
    ASSERT_FLOAT_EQ(elapsed(), 2.0f);
    EXPECT_FALSE(Quib_MissionStart::race_done3);
    EXPECT_EQ(lines()[0], "");
    frame();
    EXPECT_TRUE(Quib_MissionStart::race_done3);
    EXPECT_EQ(lines(), (std::array<std::string, 3>{"[F83636]3[-]", "", TT::alpha("")}));
    runTo(3.1f);
    EXPECT_EQ(lines()[0], "[F83636]2[-]");
    runTo(4.1f);
    EXPECT_EQ(lines()[0], "[F83636]1[-]");
    EXPECT_FALSE(RaceManager::IsRaceStarted);
    runTo(5.1f);
    EXPECT_EQ(lines(), (std::array<std::string, 3>{"GO", "", TT::alpha("")}));
    EXPECT_TRUE(RaceManager::IsRaceStarted);
    runTo(5.5f);
    EXPECT_TRUE(Quib_MissionStart::doingIntro);
    frame();
    EXPECT_EQ(lines(), (std::array<std::string, 3>{"", "", TT::alpha("GO")}));
    EXPECT_FALSE(Quib_MissionStart::doingIntro) << "handed over";
    EXPECT_EQ(RaceManager::currentRace->myState, RaceHandler::RaceState::PLAYING);
    EXPECT_GT(Screen_Manager::debugTimer, 0.05f);
    frames(30);
    EXPECT_FALSE(StateManager::_evalIntroOpen) << "the screen manager closes the intro a moment later";
}

TEST_F(IntroTest, OneLongFramePastSeveralMarksRunsTheirStepsInOrderAndARetryRunsThemAgain) {
    race(1);
    Quib_MissionStart::show();
    runTo(1.0f);  // up, nothing due yet
    engine::Time::setMaximumDeltaTime(10.0f);
    frame(3.05f);  // to 4.05 s
    EXPECT_TRUE(Quib_MissionStart::race_doneX && Quib_MissionStart::race_done3 && Quib_MissionStart::race_camSwitch &&
                Quib_MissionStart::race_done2 && Quib_MissionStart::race_done1);
    EXPECT_FALSE(Quib_MissionStart::race_doneGo);
    // Newest first: "3", then "2", then "1", each once.
    EXPECT_EQ(lines(), (std::array<std::string, 3>{"[F83636]1[-]", "[F83636]2[-]", TT::alpha("[F83636]3[-]")}));
    frame(2.0f);
    EXPECT_FALSE(Quib_MissionStart::doingIntro);

    // A retry opens the intro again: the whole timeline runs anew.
    frames(20);
    Quib_MissionStart::show();
    EXPECT_FALSE(Quib_MissionStart::race_doneX);
    runTo(5.6f);
    EXPECT_TRUE(Quib_MissionStart::race_transferred);
}

TEST_F(IntroTest, IntrosWithoutARaceTimelineShowTheirPlayButton) {
    // Neither race nor mission: "Loading...", only the prompt blinks, and play is offered.
    RaceManager::currentRace.reset();
    Quib_MissionStart::show();
    frames(60);
    EXPECT_EQ(text("intro_title"), "Loading...");
    EXPECT_NE(GameObject::find("btn_intro_play"), nullptr);
    EXPECT_EQ(GameObject::find("btn_intro_cancel"), nullptr);
    frames(400);
    EXPECT_TRUE(Quib_MissionStart::doingIntro) << "it waits for the button";
    intro()->buttonPressed("btn_play");
    EXPECT_FALSE(Quib_MissionStart::doingIntro);

    // A race intro whose race has gone: the timeline cannot hand over, so play shows.
    frames(60);
    race(2);
    Quib_MissionStart::show();
    frames(60);
    EXPECT_EQ(GameObject::find("btn_intro_play"), nullptr) << "the timeline hands over itself";
    RaceManager::currentRace.reset();
    frame();
    EXPECT_NE(GameObject::find("btn_intro_play"), nullptr);
    intro()->buttonPressed("btn_cancel");
    EXPECT_TRUE(Quib_MissionStart::doingIntro) << "cancel does nothing in a race intro";
}

TEST_F(IntroTest, MissionIntroTypesItsTextAndWaitsForPlayOrCancel) {
    auto* mission = GameObject::create("mission")->addComponent<MissionHandler>();
    mission->missionTitle = "Diamond Chase";
    mission->missionText = "Two bikes [ffff60]fled[-].";
    mission->missionNumber = 4;
    MissionManager::currentMission = mission;
    race(7);  // a race current as well: the mission decides the kind and the number
    Quib_MissionStart::show();
    EXPECT_EQ(text("intro_title"), "[ffff88]05[-] : Diamond Chase!");
    runTo(6.0f);
    EXPECT_EQ(text("intro_description"), "Two bikes [ffff60]fled[-].");
    EXPECT_FALSE(Quib_MissionStart::race_doneX) << "no race steps in a mission intro";
    EXPECT_NE(GameObject::find("btn_intro_cancel"), nullptr);

    intro()->buttonPressed("btn_cancel");
    EXPECT_FALSE(Quib_MissionStart::doingIntro);
    EXPECT_FALSE(StateManager::_evalIntroOpen);
    EXPECT_FALSE(MissionManager::currentMission);
    EXPECT_EQ(lines()[0], "Mission [F83636]cancelled![-]");
}

}  // namespace
}  // namespace menus_test
