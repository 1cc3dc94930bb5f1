// The stunt combo line and the stunt records.

#include "core/screen_manager.h"
#include "core/tt.h"
#include "engine/core/preferences.h"
#include "engine/ui/ui_label.h"
#include "tests/world/mission_fixture.h"
#include "world/combo_handler.h"
#include "world/simple_bonus_handler.h"

namespace mission_test {
namespace {

// Feeds events to the combo line and the record labels, runs frames and compares the text, score
// and timers that result. Combo events change the counts and the score at once, while the labels
// are rewritten on a frame, so a frame comes between an event and a text check. A jump arrives in
// two calls: registerJump shows its value, and finishedJump compares it with the stored best and
// saves a better one. Time is passed in as frame lengths or waits, so closing, flashing and
// sliding can be checked on both sides of the moment they fall due.
class ComboTest : public vehicle_test::ComponentTest {
protected:
    void SetUp() override {
        ComponentTest::SetUp();
        GameObject* panel = GameObject::create("combo");
        combo = panel->addComponent<Combo_Handler>();
        combo->bonusText = GameObject::create("text", panel->transform())->addComponent<UILabel>();
        combo->bonusNumber = GameObject::create("number", panel->transform())->addComponent<UILabel>();
        frame(0.01f);
    }
    static void frame(float dt) { Engine::runFrame(dt); }
    std::string line() const { return combo->bonusText->text(); }
    std::string number() const { return combo->bonusNumber->text(); }
    Combo_Handler* combo = nullptr;
};

TEST_F(ComboTest, TheLineKeepsItsOrderWhateverTheOrderOfEvents) {
    combo->addFrontFlip();
    combo->addBackFlip();
    frame(0.01f);
    // The front flip was added first but shows second, as the line has a fixed order of kinds.
    // With no stunt running, the colour tags at its end enclose nothing.
    EXPECT_EQ(line(), "Backflip x 1 b FrontFlip x 1[DFC960][-]");
}

TEST_F(ComboTest, FinishedStuntsFollowTheCountsAndTheRunningOneComesLast) {
    combo->addLeftRoll();
    combo->stuntRegister("Drift 20.00m", 20.0f);
    combo->stuntFinish();
    combo->stuntRegister("Left Wheels 6.00m", 6.0f);
    combo->stuntFinish();
    combo->stuntRegister("Drift 3.00m", 3.0f);
    frame(0.01f);
    EXPECT_EQ(line(), "Left Roll x 1 g Drift 20.00m y Left Wheels 6.00m h [DFC960]Drift 3.00m[-]");
    // The roll gives 100 and a finished stunt one point a metre: 100 + 20 + 6 = 126. The running 3
    // m stays apart behind the plus until stuntFinish adds it.
    EXPECT_EQ(number(), "126.00 + 3.00");
}

TEST_F(ComboTest, AStuntAloneShowsInBlueWithoutSeparators) {
    combo->stuntRegister("Drift 16.00m", 16.0f);
    frame(0.01f);
    EXPECT_EQ(line(), TT::blue("Drift 16.00m"));
}

TEST_F(ComboTest, TheScoreShowsBesideTheRunningStuntAndKeepsItsLastText) {
    combo->addBoost();
    combo->stuntRegister("Right Wheels 12.50m", 12.5f);
    frame(0.01f);
    EXPECT_EQ(number(), "100.00 + 12.50");
    combo->stuntFinish();
    frame(0.01f);
    // The score is 112.50 by now, but the number is rewritten only while a stunt runs, so the
    // label keeps its earlier text.
    EXPECT_EQ(number(), "100.00 + 12.50");
}

TEST_F(ComboTest, TheComboClosesAfterTwoPointTwoEightSecondsWithoutAnEvent) {
    combo->addHit();
    // Just inside the 2.28 s limit. The second hit then restarts the wait, which lasts through 228
    // more frames and ends on the 229th. The count of 2 shows that the hit joined the running
    // combo and did not open another.
    for (int i = 0; i < 227; ++i) frame(0.01f);  // 2.27 s
    EXPECT_TRUE(combo->comboRunning);
    combo->addHit();
    for (int i = 0; i < 228; ++i) frame(0.01f);
    EXPECT_TRUE(combo->comboRunning);
    EXPECT_EQ(combo->numHits, 2);
    frame(0.01f);
    EXPECT_FALSE(combo->comboRunning);
    EXPECT_EQ(combo->numHits, 0);
    frame(0.01f);
    EXPECT_EQ(line(), "");
}

TEST_F(ComboTest, ANewComboStartsAtZeroWhateverOpensIt) {
    combo->addBoost();
    combo->stuntRegister("Drift 20.00m", 20.0f);
    combo->stuntFinish();
    // 240 frames are 2.4 s, enough to close the combo. Its score of 100 + 20 must not carry over,
    // or the flip below would give 220.
    for (int i = 0; i < 240; ++i) frame(0.01f);
    ASSERT_FALSE(combo->comboRunning);
    // A counted event opens the next one: its score is its own.
    combo->addBackFlip();
    EXPECT_FLOAT_EQ(combo->runningStuntScore, 100.0f);
    for (int i = 0; i < 240; ++i) frame(0.01f);
    combo->stuntRegister("Drift 15.50m", 15.5f);
    // A running stunt can open a combo too, but its 15.5 joins the score only when it finishes.
    EXPECT_FLOAT_EQ(combo->runningStuntScore, 0.0f);
}

TEST_F(ComboTest, TheLinePopsAndFadesSlowlyTowardsTransparent) {
    combo->addBoost();
    // Read before a frame has run: the event itself sets the scale, and the frame after it starts
    // to shrink it.
    EXPECT_FLOAT_EQ(combo->outScale, 1.6f);
    frame(1.0f / 60.0f);
    // One frame: 0.1248 of the way a second from 1 toward 0.
    EXPECT_NEAR(combo->outAlpha, 1.0f - 0.1248f / 60.0f, 1e-5f);
    EXPECT_NEAR(combo->bonusText->alpha(), combo->outAlpha, 1e-5f);
    EXPECT_LT(combo->bonusText->transform()->localScale().x, 1.6f);
}

// --- records -----------------------------------------------------------------------------

class RecordsTest : public MissionTest {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        GameObject* panel = GameObject::create("bonus");
        bonus = panel->addComponent<SimpleBonusHandler>();
        for (int i = 0; i < 3; ++i) {
            // The labels stand at heights 100, 60 and 20, so the three slots differ and a label
            // heading for the wrong one cannot pass.
            GameObject* label = place("stat" + std::to_string(i), {0, 100.0f - 40.0f * i, 0}, panel->transform());
            bonus->outputLabels.emplace_back(label->addComponent<UILabel>());
        }
        bonus->exitPosition = place("exit", {-400, 0, 0}, panel->transform())->addComponent<UILabel>();
        // The bests' show two seconds in is a test of its own.
        bonus->didShowIntro = true;
        steps(1);
    }
    Vector3 slot(int i) const { return bonus->labels[static_cast<size_t>(i)].originalPosition; }
    Vector3 heading(int i) const {
        // Where a label heads for: a long frame takes it all the way.
        return bonus->positionForLabel(i);
    }
    std::string shown(int i) const { return bonus->outputLabels[static_cast<size_t>(i)]->text(); }
    SimpleBonusHandler* bonus = nullptr;
};

TEST_F(RecordsTest, LabelsTakeTheLowestFreeSlots) {
    bonus->registerJump(1, 9.0f, false, "");
    // A label's place is worked out at the call from which labels are up: label 1 heads for slot 0
    // while alone and for slot 1 once label 0 joins it. Label 2 takes slot 2 when label 1 is up,
    // even while slot 1 is empty.
    EXPECT_EQ(heading(1), slot(0));
    bonus->registerJump(2, 1.0f, false, "");
    EXPECT_EQ(heading(2), slot(2));
    bonus->registerJump(0, 20.0f, false, "");
    EXPECT_EQ(heading(0), slot(0));
    EXPECT_EQ(heading(1), slot(1));
    // The last id is 2, and one past it gets the zero vector.
    EXPECT_EQ(bonus->positionForLabel(3), Vector3());
}

TEST_F(RecordsTest, ABetterJumpIsStoredAndFlashesForFourSeconds) {
    PlayerPrefs::setFloat("best_stunt_val_0", 25.0f);
    LogCapture log;
    bonus->registerJump(0, 30.0f, false, "");
    EXPECT_EQ(bonus->labels[0].text, "Jump: " + TT::blue("30.00") + "m");
    bonus->finishedJump(0);
    EXPECT_FLOAT_EQ(PlayerPrefs::getFloat("best_stunt_val_0"), 30.0f);
    EXPECT_TRUE(log.contains("PPSave"));
    EXPECT_TRUE(bonus->labels[0].flashing);
    // The text alternates every half second while the flash runs.
    // Sampled between the switches: 3.75 s left shows the record, 3.25 s the value...
    std::vector<bool> record;
    // A quarter second in is midway between two switches, so frame rounding cannot push a sample
    // to the wrong side. Eight samples 0.5 s apart end at 3.75 s, and the loop's last wait reaches
    // 4.25 s, past the flash, when the label is already sliding out.
    wait(0.25f);
    for (int i = 0; i < 8; ++i) {
        record.push_back(shown(0) == TT::blue("New Record!"));
        wait(0.5f);
    }
    EXPECT_EQ(record, (std::vector<bool>{true, false, true, false, true, false, true, false}));
    EXPECT_TRUE(bonus->labels[0].slidingOut);

    // Equal is no record.
    bonus->registerJump(0, 30.0f, false, "");
    // Emptied so that the PPSave line of the first record is not taken for a save by the equal
    // jump.
    log.clear();
    bonus->finishedJump(0);
    EXPECT_TRUE(bonus->labels[0].slidingIn);
    EXPECT_FLOAT_EQ(bonus->labels[0].timer, 2.0f);
    EXPECT_FALSE(log.contains("PPSave"));
}

TEST_F(RecordsTest, NoRecordFromAFlyingVehicleABadIdOrAValueThatIsNotANumber) {
    player->canFly = true;
    bonus->registerJump(0, 50.0f, false, "");
    EXPECT_EQ(bonus->labels[0].text, "Flight: " + TT::blue("50.00") + "m");
    bonus->finishedJump(0);
    // Switched off again so that the NaN is the one reason left to refuse the next jump. A NaN
    // stored as the best would compare false with later jumps.
    player->canFly = false;
    bonus->registerJump(1, std::nanf(""), false, "");
    bonus->finishedJump(1);
    // Ids on either side of 0 to 2 must pass through both calls without touching a label; getting
    // past these four lines is the check.
    bonus->registerJump(3, 50.0f, false, "");
    bonus->registerJump(-1, 50.0f, false, "");
    bonus->finishedJump(3);
    bonus->finishedJump(-1);
    for (int id : {0, 1}) EXPECT_FALSE(PlayerPrefs::hasKey("best_stunt_val_" + std::to_string(id))) << id;
    // A stored best that is not a number reads as none.
    PlayerPrefs::setFloat("best_stunt_val_2", -4.0f);
    // The stored value is negative, and a best below zero reads as 0.
    EXPECT_FLOAT_EQ(bonus->storedBest(2), 0.0f);
}

TEST_F(RecordsTest, FlipsCountUpAndASeriesSlidOutStartsAgainAtOne) {
    bonus->registerJump(2, 1.0f, false, "");
    bonus->registerJump(2, 1.0f, false, "");
    // For id 2 the label counts the calls and not the value passed in.
    EXPECT_EQ(bonus->labels[2].text, "Flip: x" + TT::blue("2"));
    EXPECT_FLOAT_EQ(bonus->labels[2].timer, 2.8f);
    // Outlasts the 2.8 s timer, which ends the series, so the next flip shows 1 and not 3.
    wait(2.9f);
    EXPECT_FALSE(bonus->labels[2].blocking);
    bonus->registerJump(2, 1.0f, false, "");
    EXPECT_EQ(bonus->labels[2].text, "Flip: x" + TT::blue("1"));
}

TEST_F(RecordsTest, NothingShowsDuringTheLoadCountdownThenTheBestsShowOnce) {
    PlayerPrefs::setFloat("best_stunt_val_0", 31.5f);
    GameObject* screens = GameObject::create("screens");
    auto* manager = screens->addComponent<Screen_Manager>();
    steps(1);
    // Set after a frame, so that nothing the manager does on its first one overwrites it. Despite
    // its name it counts down in seconds: after 2.7 s it is still above -1, and after 2.9 s it
    // rests at -1, which means that no countdown is running.
    manager->loadInFrames = 2.8f;
    bonus->didShowIntro = false;
    bonus->registerJump(0, 20.0f, false, "");
    EXPECT_FALSE(bonus->labels[0].displaying);
    wait(2.7f);
    EXPECT_FALSE(bonus->labels[0].displaying);
    EXPECT_GT(manager->loadInFrames, -1.0f);
    wait(0.2f);
    EXPECT_FLOAT_EQ(manager->loadInFrames, -1.0f);
    // The first tick was long before: the bests show at once, and once.
    steps(1);
    EXPECT_TRUE(bonus->didShowIntro);
    EXPECT_EQ(bonus->labels[0].text, "Best Jump: " + TT::blue("31.50") + "m");
    // Nothing was stored for flips, and a missing best shows as 0.
    EXPECT_EQ(bonus->labels[2].text, "Most Flips: " + TT::blue("0"));
    // Four seconds up, four sliding out.
    wait(8.1f);
    EXPECT_FALSE(bonus->labels[0].displaying);
    EXPECT_FALSE(bonus->outputLabels[0]->gameObject()->activeSelf());
}

TEST_F(RecordsTest, TheBestsWaitForTheMissionToEnd) {
    MissionHandler* m = build({});
    startAndPlay(m);
    bonus->didShowIntro = false;
    // Longer than the two seconds after which the bests would show, so it is the running mission
    // that holds them back. One frame after the cancel they appear.
    wait(3.0f);
    EXPECT_FALSE(bonus->didShowIntro);
    MissionManager::cancelMission();
    steps(1);
    EXPECT_TRUE(bonus->didShowIntro);
}

}  // namespace
}  // namespace mission_test
