// The result screen: what each placing pays as its stars light, closing
// early, the tutorial race's result, the rating prompt, retry and close, and
// the flag that used to stay shut behind it.

#include "core/tt.h"
#include "engine/core/preferences.h"
#include "engine/scene/time.h"
#include "engine/ui/ui_label.h"
#include "menus/quib_eval.h"
#include "services/rating_popup_manager.h"
#include "tests/menus/screens_fixture.h"
#include "vehicles/vehicle_manager.h"

namespace menus_test {
namespace {

using engine::GameObject;

// Stars earned by a place (0 first) with or without the bonus, as the track
// awards them: first wins stars 1-3, second 2-3, third 3; the bonus star 4.
std::array<bool, 4> earnedFor(int place, bool bonus) {
    return {place == 0, place <= 1, place <= 2, bonus};
}

class EvalTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        build(buildResultScreen);
        RaceManager::isFirstRace = false;
        rating = GameObject::create("rating")->addComponent<RatingPopupManager>();
        RatingPopupManager::instance = rating;
        rating->ratingScreenObj = GameObject::create("rating_popup");
    }
    static Quib_Eval* eval() { return static_cast<Quib_Eval*>(QuibManager::self->getMenu("quib_eval")); }

    // The race just finished in `place`, the bonus rule (no crashes) kept
    // when earned[3], on a race whose stars were `held` before. The director
    // awards stars 1-3 from the place itself.
    RaceHandler* finish(int number, int place, std::array<bool, 4> earned, std::array<bool, 4> held = {}) {
        RaceHandler* track = race(number);
        RaceManager::_position_for_competitor[0] = place;
        for (int s = 0; s < 4; ++s)
            engine::PlayerPrefs::setInt("race_" + track->myName + "_starx_" + std::to_string(s), held[s] ? 1 : 0);
        track->getStar(0);
        bool* start[4] = {&track->star1StartState, &track->star2StartState, &track->star3StartState,
                          &track->star4StartState};
        for (int s = 0; s < 4; ++s) *start[s] = held[s];
        track->myBonusType = RaceHandler::BONUSTYPE::NOCRASH;
        track->didBreakage = !earned[3];
        RaceManager::raceEnded(track, false, false);
        return track;
    }
    // Seconds since the screen came up (its own clock).
    void runEvalTo(float seconds) {
        while (eval()->evalTime + kFrame <= seconds) frame();
    }
    static int money() { return VehicleManager::PlayerMoney(); }

    RatingPopupManager* rating = nullptr;
};

TEST_F(EvalTest, EachPlacePaysThePrizeAndFifteenHundredPerLitStar) {
    const struct {
        const char* name;
        int place;
        bool bonus;
        int paid;
        const char* label;
    } cases[] = {
        {"1st with bonus", 0, true, 11500, "Reward: 11,500"},
        {"1st", 0, false, 8500, "Reward: 8,500"},
        {"2nd", 1, false, 6000, "Reward: 6,000"},
        {"3rd", 2, false, 3000, "Reward: 3,000"},
        {"4th with bonus", 3, true, 3000, "Reward: 3,000"},
        {"5th with bonus", 4, true, 3000, "Reward: 3,000"},
        {"6th", 5, false, 0, "No Reward"},
    };
    for (const auto& c : cases) {
        engine::PlayerPrefs::setInt("pMoney", 0);
        finish(0, c.place, earnedFor(c.place, c.bonus));
        ASSERT_TRUE(Quib_Eval::doingEval) << c.name;
        EXPECT_EQ(eval()->prize, 1000);
        runEvalTo(2.2f);
        EXPECT_EQ(money(), c.paid) << c.name;
        EXPECT_EQ(text("result_reward"), c.label) << c.name;
        EXPECT_EQ(text("result_title"), "[FFFFFF]Race results[-]");
        // The prize turns the reward yellow; other stars leave it white.
        const engine::Color yellow(255 / 255.0f, 235 / 255.0f, 4 / 255.0f, 1.0f);
        EXPECT_EQ(labelOf("result_reward")->color() == yellow, c.place == 0) << c.name;
        // The plate of the place, and only it.
        for (int p = 0; p < 6; ++p)
            EXPECT_EQ(eval()->img_eval_sources[p]->activeSelf(), p == c.place) << c.name << " plate " << p;
        // Lit stars of the all-time row match what is held now.
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ(GameObject::find("All time_on_" + std::to_string(s)) != nullptr, earnedFor(c.place, c.bonus)[s])
                << c.name << " star " << s;
        eval()->buttonPressed("btn_eval_close");
        frames(40);
    }
}

TEST_F(EvalTest, StarsHeldBeforePayInTheAllTimeRowOnly) {
    finish(5, 5, {}, {true, true, false, false});
    runEvalTo(2.2f);
    EXPECT_EQ(money(), 3000) << "a run that earns nothing on a race with two stars held pays 2 x 1500";
    EXPECT_EQ(GameObject::find("This race_on_0"), nullptr);
    EXPECT_NE(GameObject::find("This race_off_0"), nullptr);
    EXPECT_NE(GameObject::find("All time_on_0"), nullptr);
    // The captions under the stars that paid: the prize's own, then 1,500 each.
    EXPECT_EQ(text("reward_0"), "+1,000");
    EXPECT_EQ(text("reward_1"), "+1,500");
    EXPECT_EQ(GameObject::find("reward_2"), nullptr);
}

TEST_F(EvalTest, ClosingEarlyPaysOnlyTheBlipsDone) {
    finish(2, 0, earnedFor(0, true));
    runEvalTo(1.3f);
    // 1.0 s: this run's first star, the prize; 1.25 s: its second, 1500.
    EXPECT_EQ(money(), eval()->prize + 1500);
    eval()->buttonPressed("btn_eval_close");
    frames(120);
    EXPECT_EQ(money(), eval()->prize + 1500);
    EXPECT_FALSE(Quib_Eval::doingEval);
}

TEST_F(EvalTest, AFrameLongEnoughForEveryMarkRunsEveryBlip) {
    finish(0, 0, earnedFor(0, true));
    runEvalTo(0.5f);
    engine::Time::setMaximumDeltaTime(10.0f);
    frame(3.0f);
    EXPECT_EQ(money(), 11500);
}

TEST_F(EvalTest, TheTutorialRaceShowsItsOwnPanelAndPaysNothing) {
    RaceManager::isFirstRace = true;
    finish(0, 0, {});
    EXPECT_FALSE(RaceManager::isFirstRace) << "the first-race flag is clear afterwards";
    runEvalTo(3.0f);
    EXPECT_NE(GameObject::find("panel_tutorial_done"), nullptr);
    EXPECT_EQ(GameObject::find("panel_result"), nullptr);
    EXPECT_EQ(money(), 0);
    EXPECT_FALSE(eval()->blippedStar[0]);
}

TEST_F(EvalTest, ThePromptForARatingComesOnceAfterTheFirstTwoRacesOnly) {
    const struct {
        int race;
        bool prompt;
    } closes[] = {{4, false}, {1, true}, {0, false}, {1, false}};
    for (const auto& c : closes) {
        finish(c.race, 5, {});
        frames(40);
        eval()->buttonPressed("btn_eval_close");
        EXPECT_EQ(rating->isVisible(), c.prompt) << "after race " << c.race;
        rating->HideScreen();
        frames(40);
    }
    EXPECT_EQ(engine::PlayerPrefs::getInt("rate", 0), 1);
}

TEST_F(EvalTest, RetryStartsTheRaceAgainAndEveryWayOutClosesTheResultFlag) {
    RaceHandler* track = finish(6, 2, earnedFor(2, false));
    EXPECT_TRUE(StateManager::_evalOpen);
    frames(40);
    eval()->buttonPressed("btn_eval_retry");
    EXPECT_FALSE(StateManager::_evalOpen);
    EXPECT_EQ(RaceManager::currentRace.get(), track) << "the same race again";
    EXPECT_TRUE(StateManager::carSelectAvailable()) << "garage and select are not left shut";
    frames(40);

    // A pop-down from elsewhere (the menu manager hiding it) closes it too.
    finish(6, 2, {});
    QuibManager::hideAllMenus();
    EXPECT_FALSE(StateManager::_evalOpen);
    EXPECT_FALSE(Quib_Eval::doingEval);
}

TEST_F(EvalTest, RetryWithoutARaceClosesAndACloseBehindAShutGateStaysUp) {
    finish(3, 1, {});
    frames(40);
    RaceManager::lastRace.reset();
    engine::LogCapture log;
    eval()->buttonPressed("btn_eval_retry");
    EXPECT_TRUE(log.contains("no race to retry"));
    EXPECT_TRUE(log.contains("Can't wipe last race"));
    EXPECT_FALSE(Quib_Eval::doingEval);
    frames(40);

    // The quit dialog over the result: closing would leave no screen at all.
    StateManager::carSelectClosed();  // the race's HUD closed the garage the close opened
    finish(3, 1, {});
    frames(40);
    StateManager::backScreenOpened();
    eval()->buttonPressed("btn_eval_close");
    EXPECT_TRUE(log.contains("the quit dialog is open"));
    EXPECT_TRUE(Quib_Eval::doingEval);
    EXPECT_EQ(eval()->state(), QuibMenu::state_up);
    StateManager::backScreenClosed();
    eval()->buttonPressed("btn_eval_close");
    EXPECT_FALSE(Quib_Eval::doingEval);
}

TEST_F(EvalTest, APlaceOutsideTheSixPlatesShowsNone) {
    finish(0, 0, {});
    RaceManager::_position_for_competitor[0] = 9;
    eval()->safePoppingUp();
    for (const auto& plate : eval()->img_eval_sources) EXPECT_FALSE(plate->activeSelf());
}

// A result screen whose layout lost its pictures and labels: one line names
// them, and the stars still pay.
class BareEvalTest : public ScreenTest {};

TEST_F(BareEvalTest, AScreenMissingItsLayoutSaysSoOnceAndStillPays) {
    addMenu<Quib_Eval>("quib_eval");
    RaceManager::isFirstRace = false;
    RaceHandler* track = race(0);
    track->star1 = track->star1EndState = true;
    RaceManager::_position_for_competitor[0] = 0;
    engine::LogCapture log;
    Quib_Eval::show();
    frames(200);
    EXPECT_EQ(log.count("in the layout"), 1u);
    EXPECT_TRUE(log.contains("placing pictures"));
    EXPECT_EQ(VehicleManager::PlayerMoney(), 1000 + 1500);
}

}  // namespace
}  // namespace menus_test
