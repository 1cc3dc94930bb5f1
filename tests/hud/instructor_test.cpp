// The HUD director: the flash queue, the race labels, the opponent markers,
// the boost gauge and the odometer.

#include <cmath>
#include <string>
#include <vector>

#include "core/frame_ticker.h"
#include "core/tt.h"
#include "engine/core/log.h"
#include "engine/scene/application.h"
#include "menus/quib_mission_start.h"
#include "tests/hud/hud_fixture.h"
#include "vehicles/car_main.h"

namespace hud_test {
namespace {

// The tests set the state the HUD reads directly (laps, distances, drift, fuel), step frames by
// hand and read back the widgets. Where a test has a player, the vehicle and its race come before
// DirectorScene, because that constructor already runs one frame and the director's first look at
// the race happens there. Each run(seconds) is a whole number of 1/60 s frames, so the checks sit
// a little to either side of a time limit, not right on it.
class InstructorTest : public HudTest {};

TEST_F(InstructorTest, FlashesQueueNewestFirstAndAllGoTogetherOnUnscaledTime) {
    DirectorScene s;
    Instructor* d = s.director;
    // Set by hand so that the check after the first flash proves the flash cleared it.
    Instructor::lastWasFinishedMessage = true;
    Instructor::flash("one", false);
    EXPECT_FALSE(Instructor::lastWasFinishedMessage);
    Instructor::flash("two", false);
    Instructor::flash("three", false);
    EXPECT_EQ(s.text(d->line1), "three");
    EXPECT_EQ(s.text(d->line2), "two");
    // The third line holds its text wrapped by TT::alpha, so the oldest message is compared in its
    // wrapped form while the two newer ones are compared as posted.
    EXPECT_EQ(s.text(d->line3), TT::alpha("one"));
    EXPECT_TRUE(s.shown(d->line1) && s.shown(d->line2) && s.shown(d->line3));

    // A fourth pushes the oldest out; an empty one only pushes the lines down.
    Instructor::flash("four", false);
    EXPECT_EQ(s.text(d->line3), TT::alpha("two"));
    Instructor::flash("", false);
    EXPECT_EQ(s.text(d->line1), "");
    EXPECT_EQ(s.text(d->line2), "four");
    EXPECT_EQ(s.text(d->line3), TT::alpha("three"));

    // Every message restarts the one timer of 3.14 s.
    run(2.0f);
    Instructor::flash("last", false);
    // At this point 5 s have passed since "four" and the empty message but only 3 s since "last".
    // The lines still show only because the timer was restarted; 0.2 s more makes 3.2 s, past the
    // 3.14 s limit, and all three go together.
    run(3.0f);
    EXPECT_TRUE(s.shown(d->line1) && s.shown(d->line3));
    run(0.2f);
    EXPECT_FALSE(s.shown(d->line1) || s.shown(d->line2) || s.shown(d->line3));

    // The same with the world frozen (quit dialog, slow motion): the timer is unscaled.
    engine::Time::setTimeScale(FrameTicker::frozenScale);
    Instructor::flash("frozen", false);
    // 192 frames of 1/60 s. The frame step is handed over unscaled, so the message ages 3.2 s
    // although the scaled clock is held at frozenScale.
    run(3.2f);
    EXPECT_FALSE(s.shown(d->line1));

    // Posting with init shows nothing and starts no timer.
    Instructor::flash("quiet", true);
    EXPECT_EQ(s.text(d->line1), "quiet");
    EXPECT_FALSE(s.shown(d->line1));
}

// No DirectorScene is built here, so both static calls have to cope with there being no director
// to show anything.
TEST_F(InstructorTest, WithoutADirectorAFlashOnlyClearsTheFinishedFlag) {
    Instructor::lastWasFinishedMessage = true;
    Instructor::flash("nobody hears", false, true);
    Instructor::forceCheck();
    EXPECT_FALSE(Instructor::lastWasFinishedMessage);
}

TEST_F(InstructorTest, ADirectorWithoutItsWidgetsSaysWhatIsMissingOnceAndStillRuns) {
    Motorcycle_Controller* player = playerVehicle();
    Competitor* racer = raceWith(player);
    // Opponent 1 is put in marker range (10 m, kept as 100 because the distances are squared) so
    // that the marker code has a reason to reach for its widgets during the frames below.
    racer->cachedVehicleDistances[1] = 100.0f;
    racer->cachedVehicleAngles[1] = 0.4f;
    // Capturing starts before the director exists, so its first complaint is counted too. The
    // single count at the end then covers 60 frames, a flash and a full refresh.
    engine::LogCapture log;
    auto* bare = GameObject::create("hud")->addComponent<Instructor>();
    bare->markerSprites.resize(2);  // short lists
    frames(30);
    Instructor::flash("still works", false);
    Instructor::forceCheck();
    frames(30);
    EXPECT_EQ(bare->string1, "still works");
    EXPECT_EQ(log.count("the HUD lacks"), 1u);
    EXPECT_TRUE(log.contains("six opponent marker entries"));
}

// Laps and places are stored from zero and shown from one: lap 2 of 3 gives "LAP 3/3" and place 1
// of 6 gives "POS 2/6". The first race is the exception: its labels stay at "1/1" whatever the
// stored lap, place and field, yet the last-lap message is still posted when the lap reaches 2.
TEST_F(InstructorTest, LapAndPositionLabels) {
    const struct {
        const char* name;
        int laps, racers;
        bool firstRace;
        std::vector<int> lapSequence;  // the player's laps, one per frame
        std::vector<std::string> lapTexts;
        int place;
        std::string posText;
        size_t lastLapFlashes;
    } cases[] = {
        {"three laps", 3, 6, false, {0, 1, 2, 2}, {"LAP 1/3", "LAP 2/3", "LAP 3/3", "LAP 3/3"}, 1, "POS 2/6", 1},
        {"starting on the last lap", 3, 6, false, {2, 2}, {"LAP 3/3", "LAP 3/3"}, 0, "POS 1/6", 0},
        {"one lap", 1, 6, false, {0, 0}, {"LAP 1/1", "LAP 1/1"}, 0, "POS 1/6", 0},
        {"the first race", 3, 6, true, {0, 1, 2}, {"LAP 1/1", "LAP 1/1", "LAP 1/1"}, 3, "POS 1/1", 1},
        {"three racers", 3, 3, false, {0}, {"LAP 1/3"}, 2, "POS 3/3", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole test, so each case resets for itself; otherwise the
        // previous case's race, director and flash texts would carry over.
        reset();
        engine::LogCapture log;
        Motorcycle_Controller* player = playerVehicle();
        Competitor* racer = raceWith(player, c.racers, c.laps);
        // Has to follow raceWith, which sets isFirstRace to false.
        RaceManager::isFirstRace = c.firstRace;
        RaceManager::_position_for_competitor[0] = c.place;
        // Set before the director exists, so its first frame already sees the starting lap. In the
        // case that starts on lap 2, the director would otherwise see a change from lap 0 to the
        // last lap, and that case expects no message.
        racer->currentID = c.lapSequence.front() * kLapLength;
        DirectorScene s;
        for (size_t i = 0; i < c.lapSequence.size(); ++i) {
            // The lap follows from the waypoint count: with 10 waypoints a lap, an ID of 20 is lap
            // 2, the third.
            racer->currentID = c.lapSequence[i] * kLapLength;
            frame();
            EXPECT_EQ(s.text(s.director->lapLabel), c.lapTexts[i]) << "frame " << i;
            EXPECT_TRUE(s.shown(s.director->lapLabel));
        }
        // A full refresh does not post it again.
        Instructor::forceCheck();
        frame();
        EXPECT_EQ(s.text(s.director->posLabel), c.posText);
        EXPECT_EQ(log.count("lastlap"), c.lastLapFlashes);
        if (c.lastLapFlashes) {
            EXPECT_EQ(s.director->string3, TT::alpha(" "));
            EXPECT_EQ(s.director->string1, TT::red("LAST LAP!"));
        }
    }
}

TEST_F(InstructorTest, TheRaceIntroBlanksTheLabelsAndTheyComeBackAfterIt) {
    Motorcycle_Controller* player = playerVehicle();
    raceWith(player);
    DirectorScene s;
    Quib_MissionStart::doingIntro = true;
    frames(2);
    EXPECT_EQ(s.text(s.director->lapLabel), "");
    EXPECT_FALSE(s.shown(s.director->lapLabel));
    Quib_MissionStart::doingIntro = false;
    frame();
    EXPECT_EQ(s.text(s.director->lapLabel), "LAP 1/3");
    EXPECT_TRUE(s.shown(s.director->posLabel));
}

TEST_F(InstructorTest, ADriftShowsItsLengthWhileItLastsAndTwoSecondsAfter) {
    Motorcycle_Controller* player = playerVehicle();
    raceWith(player);
    DirectorScene s;
    engine::UILabel* label = s.director->driftLabel.get();
    player->drifting = true;
    // This frame, with the car still at the origin, starts the drift; the 30 steps of 1 m that
    // follow then add up to exactly 30.0.
    frame();
    for (int i = 1; i <= 30; ++i) {
        player->transform()->setPosition({static_cast<float>(i), 0, 0});
        frame();
    }
    EXPECT_TRUE(s.shown(s.director->driftLabel));
    EXPECT_EQ(label->text(), "DRIFT: 30.0");
    // Entered from the right, it has slid in towards its place.
    EXPECT_LT(label->leftAnchor.relative, 1.4f);
    EXPECT_GT(label->leftAnchor.relative, 0.64f);

    player->drifting = false;
    const float settled = label->leftAnchor.relative;
    // 1.9 s keeps the label up and 0.2 s more hides it, which brackets the two seconds. The text
    // must stay at the final length meanwhile.
    run(1.9f);
    EXPECT_TRUE(s.shown(s.director->driftLabel));
    EXPECT_EQ(label->text(), "DRIFT: 30.0");
    EXPECT_LT(label->leftAnchor.relative, settled);  // leaving to the left
    run(0.2f);
    EXPECT_FALSE(s.shown(s.director->driftLabel));

    // A flash during a drift hides the label and starts the count again.
    player->drifting = true;
    // The new drift starts where the car stands, at x = 30, so the move to 40 reads 10.0 and not
    // 40.0.
    frame();
    player->transform()->setPosition({40, 0, 0});
    frame();
    EXPECT_EQ(label->text(), "DRIFT: 10.0");
    Instructor::flash("BOOST!", false);
    EXPECT_FALSE(s.shown(s.director->driftLabel));
    // The car has not moved since the flash, so the new count is zero and the label stays hidden.
    // The count restarts from x = 40, hence 5.0 at x = 45.
    frame();
    EXPECT_FALSE(s.shown(s.director->driftLabel));
    player->transform()->setPosition({45, 0, 0});
    frame();
    EXPECT_EQ(label->text(), "DRIFT: 5.0");
    EXPECT_TRUE(s.shown(s.director->driftLabel));
}

TEST_F(InstructorTest, TheGaugeShowsATenthForAnEmptyTankAndHoldsWhatWasJustSpent) {
    Motorcycle_Controller* player = playerVehicle();
    raceWith(player);
    DirectorScene s;
    player->setBoostFuel(0.0f);
    // Ten seconds give both fills time to settle; an empty tank still shows 0.1 of the gauge.
    run(10.0f);
    EXPECT_NEAR(s.director->fuelSpriteReal->fillAmount(), 0.1f, 1e-3f);
    EXPECT_NEAR(s.director->fuelSpriteBack->fillAmount(), 0.1f, 1e-3f);
    EXPECT_TRUE(s.director->fuelSpriteBG->gameObject()->activeSelf());

    // Fuel spent: the trailing fill stays fully visible for a second, then fades.
    player->setBoostFuel(1.0f);
    // The trailing fill has just settled near 0.1, so it is put at full by hand to match the full
    // tank before 0.35 is spent.
    s.director->fuelSpriteBack->setFillAmount(1.0f);
    s.director->fuelConsumed(0.35f);
    player->setBoostFuel(0.65f);
    run(0.9f);
    EXPECT_FLOAT_EQ(s.director->fuelSpriteBack->alpha(), 1.0f);
    EXPECT_FLOAT_EQ(s.director->fuelSpriteBack->fillAmount(), 1.0f);
    run(1.0f);
    EXPECT_LT(s.director->fuelSpriteBack->alpha(), 0.5f);
    EXPECT_LT(s.director->fuelSpriteBack->fillAmount(), 0.95f);
}

TEST_F(InstructorTest, AnOpponentCloseBehindGetsAMarkerThatFadesOnceItIsGone) {
    Motorcycle_Controller* player = playerVehicle();
    Competitor* racer = raceWith(player);
    DirectorScene s;
    GameObject* rival = GameObject::create("rival");
    racer->cachedVehicleTransforms[1] = rival->transform();
    engine::UISprite* marker = s.director->markerSprites[1].get();
    UIFollowTarget* anchor = s.director->anchorSprites[1].get();

    // 10 m behind.
    racer->cachedVehicleDistances[1] = 100.0f;
    // An angle of 0.4 counts as behind and the 0.1 used further down as ahead. Both are needed
    // with the same distance to tell the slow fade from the fast one.
    racer->cachedVehicleAngles[1] = 0.4f;
    frame();
    ASSERT_TRUE(marker->gameObject()->activeSelf());
    EXPECT_TRUE(anchor->enabled());
    EXPECT_FLOAT_EQ(marker->alpha(), 1.0f);
    EXPECT_FLOAT_EQ(marker->transform()->localScale().x, 1.0f);
    EXPECT_EQ(anchor->target.get(), rival->transform());
    EXPECT_FALSE(s.director->markerSprites[2]->gameObject()->activeSelf());

    // Out of range: it shrinks and fades to nothing within a second.
    racer->cachedVehicleDistances[1] = 900.0f;
    run(0.5f);
    EXPECT_NEAR(marker->alpha(), 0.5f, 0.05f);
    run(0.55f);
    EXPECT_FALSE(marker->gameObject()->activeSelf());

    // Ahead within 20 m it halves every frame.
    racer->cachedVehicleDistances[1] = 100.0f;
    frame();
    racer->cachedVehicleAngles[1] = 0.1f;
    frame();
    EXPECT_LT(marker->alpha(), 0.55f);
    // With the frame before, seven halvings: 0.5 to the seventh is about 0.008, under the 0.02
    // limit.
    frames(6);
    EXPECT_LT(marker->alpha(), 0.02f);

    // None in the first race, nor while the racer's markers are off.
    for (auto off : {+[] { RaceManager::isFirstRace = true; },
                     +[] { RaceManager::lastRace->myState = RaceHandler::RaceState::INTRO; }}) {
        // Each pass first restores everything that calls for a marker, then applies its one reason
        // against it, so the passes do not lean on each other.
        racer->cachedVehicleAngles[1] = 0.4f;
        RaceManager::isFirstRace = false;
        RaceManager::lastRace->myState = RaceHandler::RaceState::PLAYING;
        off();
        // Cleared so that an earlier sighting cannot keep the marker on while it fades out.
        anchor->showTime = 0.0f;
        frames(2);
        EXPECT_FALSE(marker->gameObject()->activeSelf());
    }
}

TEST_F(InstructorTest, TheOdometerCountsDrivingNotJumpsAndIsWrittenWhenPlayStops) {
    // Stored before the director exists, so the count carries on from 1000.
    engine::PlayerPrefs::setFloat("distance_driven", 1000.0f);
    Motorcycle_Controller* player = playerVehicle({0, 0, 5});
    DirectorScene s;
    EXPECT_FLOAT_EQ(Instructor::distanceDriven(), 1000.0f);
    for (int i = 1; i <= 100; ++i) {
        player->transform()->setPosition({static_cast<float>(i), 0, 5});
        frame();
    }
    EXPECT_NEAR(Instructor::distanceDriven(), 1100.0f, 1e-2f);
    // A restore, a teleport or a vehicle change: 45 m in one frame is no driving.
    player->transform()->setPosition({145, 0, 5});
    frame();
    EXPECT_NEAR(Instructor::distanceDriven(), 1100.0f, 1e-2f);

    // Written at most every 10 s of game time while driving...
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::getFloat("distance_driven", 0.0f), 1000.0f);
    player->transform()->setPosition({146, 0, 5});
    // About 103 frames have run so far, or 1.7 s; nine seconds more pass the 10 s mark once, and
    // the total of 1101 is written. The 4 m driven next stay in memory until the focus is lost.
    run(9.0f);
    EXPECT_NEAR(engine::PlayerPrefs::getFloat("distance_driven", 0.0f), 1101.0f, 1e-2f);
    player->transform()->setPosition({150, 0, 5});
    frame();
    EXPECT_NEAR(engine::PlayerPrefs::getFloat("distance_driven", 0.0f), 1101.0f, 1e-2f);
    // ...and at once when focus goes, and when the HUD goes.
    engine::Application::setFocus(false);
    EXPECT_NEAR(engine::PlayerPrefs::getFloat("distance_driven", 0.0f), 1105.0f, 1e-2f);
    engine::Application::setFocus(true);
    player->transform()->setPosition({160, 0, 5});
    frame();
    s.director->gameObject()->setActive(false);
    EXPECT_NEAR(engine::PlayerPrefs::getFloat("distance_driven", 0.0f), 1115.0f, 1e-2f);
}

TEST_F(InstructorTest, AStoredOdometerThatIsNoDistanceReadsAsZero) {
    for (float stored : {-5.0f, std::nanf("")}) {
        // Empties the store and drops any total already read, so the second value is read afresh
        // and gets its own log message.
        reset();
        engine::LogCapture log;
        engine::PlayerPrefs::setFloat("distance_driven", stored);
        EXPECT_EQ(Instructor::distanceDriven(), 0.0f);
        EXPECT_EQ(log.count("distance_driven"), 1u);
    }
}

TEST_F(InstructorTest, PauseObjectsFollowThePauseAndLessonsShowTheirSchemesHint) {
    DirectorScene s;
    GameObject* pausePanel = GameObject::create("pause_panel", s.director->transform());
    pausePanel->setActive(false);
    s.director->hideyStuff.emplace_back(pausePanel);
    s.director->hideyStuff.emplace_back(nullptr);  // a missing entry is skipped
    GameObject* tiltHint = GameObject::create("hint_tilt", s.director->transform());
    GameObject* touchHint = GameObject::create("hint_touch", s.director->transform());
    tiltHint->setActive(false);
    touchHint->setActive(false);
    s.director->boostText = tiltHint;
    s.director->boostText_Touch = touchHint;

    FrameTicker::doingPause = true;
    frame();
    EXPECT_TRUE(pausePanel->activeSelf());
    FrameTicker::doingPause = false;
    frame();
    EXPECT_FALSE(pausePanel->activeSelf());

    // A lesson hides the pause objects and shows its hint for the scheme in use.
    CarMain::accelerometerControls = false;
    FrameTicker::doingPause = true;
    frame();
    // The pause stays on during the lesson, so the panel can only have been hidden by the lesson
    // itself.
    RaceManager::doingBoostExample = true;
    run(0.3f);
    EXPECT_FALSE(pausePanel->activeSelf());
    EXPECT_TRUE(touchHint->activeSelf());
    EXPECT_FALSE(tiltHint->activeSelf());
    RaceManager::doingBoostExample = false;
    FrameTicker::doingPause = false;
    frame();
    EXPECT_FALSE(touchHint->activeSelf());
}

}  // namespace
}  // namespace hud_test
