// The race director: its registries, characters, positions, and the start,
// cancel, retry and end of a race.

#include <gtest/gtest.h>

#include <algorithm>

#include "hud/mobile_hud_handler.h"
#include "menus/quib_mission_start.h"
#include "menus/quib_select.h"
#include "tests/races/race_fixture.h"

namespace race_test {
namespace {

// Puts the race director's static state through direct calls and through the retry and play
// buttons, then reads back places, characters, the current race and stored results. The fixture
// resets that state and builds a new director before each test, so a test starts with no race and
// no registered distances. Building a track only makes it known; starting it makes it the current
// race with spawned cars, still in INIT. Tests that need a running race therefore set the track's
// state to PLAYING themselves.
class RaceDirectorTest : public RaceTest {};

TEST_F(RaceDirectorTest, RegistriesAreSafeBeforeTheFirstRaceAndIgnoreSlotsOutside) {
    // Before anyone registers, positions come from the slot numbers.
    RaceManager::recalculatePositions();
    for (int slot = 0; slot < 6; ++slot) EXPECT_EQ(RaceManager::getPositionForCompetitor(slot), 5 - slot);
    EXPECT_EQ(RaceManager::getPositionForCompetitor(-1), 5);
    // In C++ -7 % 6 is -1, so a bare remainder would still point before the first slot.
    EXPECT_EQ(RaceManager::getPositionForCompetitor(-7), 5);
    // Slots past the end wrap by six when read: 7 reads slot 1.
    EXPECT_EQ(RaceManager::getPositionForCompetitor(7), RaceManager::getPositionForCompetitor(1));
    // Writes don't wrap as reads do. Slot 5 leads with a starting distance of 5; a 1000 landing in
    // slot 0 would push it down to place 1.
    RaceManager::registerDistanceForCompetitor(6, 1000.0f);
    RaceManager::registerDistanceForCompetitor(-1, 1000.0f);
    RaceManager::recalculatePositions();
    EXPECT_EQ(RaceManager::getPositionForCompetitor(5), 0);

    // Places count from zero. The names go on past the six racers, 12 comes round to "1st", and
    // the error text doesn't echo the negative input.
    const struct {
        int in;
        const char* out;
    } places[] = {{0, "1st"}, {1, "2nd"}, {2, "3rd"}, {5, "6th"}, {7, "8th"}, {12, "1st"}, {-3, "Error -1!"}};
    for (const auto& p : places) EXPECT_EQ(RaceManager::stringFromPosition(p.in), p.out) << p.in;
}

TEST_F(RaceDirectorTest, ThePlayerTakesTheSelectedVehiclesCharacter) {
    // The slot keeps the raw selection, while the answer is one-based and folded by six: 9 % 6 + 1
    // = 4. Selection 0 follows 9, so its complete deal also shows that the 9 doesn't linger.
    const struct {
        int selected, slot0, answer;
    } cases[] = {{2, 2, 3}, {9, 9, 4}, {0, 0, 1}};
    for (const auto& c : cases) {
        VehicleManager::setSelectedVehicle(c.selected);
        RaceManager::setPlayerCharacter(0);
        EXPECT_EQ(RaceManager::_character_for_competitor[0], c.slot0) << c.selected;
        EXPECT_EQ(RaceManager::getCharacterForCompetitor(0), c.answer) << c.selected;
        if (c.selected < 6) {
            // The shuffle only swaps: every character is dealt once.
            auto dealt = RaceManager::_character_for_competitor;
            // Sorts a copy, so the director's own deal keeps its order.
            std::sort(dealt.begin(), dealt.end());
            EXPECT_EQ(dealt, (std::array<int, 6>{0, 1, 2, 3, 4, 5})) << c.selected;
        }
    }
    EXPECT_TRUE(RaceManager::initialised);
}

TEST_F(RaceDirectorTest, MidRaceMeansPlayingWithNoIntroShowing) {
    RaceHandler* track = straightTrack(10);
    EXPECT_FALSE(RaceManager::midRace());
    start(track);
    EXPECT_FALSE(RaceManager::midRace());  // INIT
    track->myState = RaceHandler::RaceState::PLAYING;
    EXPECT_TRUE(RaceManager::midRace());
    EXPECT_TRUE(RaceManager::midOrOutro());
    // The track is still PLAYING here; the intro flag alone turns the answer to false.
    Quib_MissionStart::doingIntro = true;
    EXPECT_FALSE(RaceManager::midRace());
}

TEST_F(RaceDirectorTest, RetryEndsTheRaceCancelledAndRacesAgainWithNewCars) {
    RaceHandler* track = straightTrack(10);
    start(track);
    track->myState = RaceHandler::RaceState::PLAYING;
    steps(100);
    // Copies the handles, because the retry refills the track's list; each handle turns false once
    // its car is destroyed.
    std::vector<engine::Handle<Motorcycle_Controller>> old(track->spawnedCars.begin(), track->spawnedCars.end());
    auto* retry = GameObject::create("btn_retry")->addComponent<mobileHUD_handler>();
    retry->curButton = mobileHUD_handler::hudButtons::retry;
    retry->OnPress(true);
    // Same frame: the new racers stand on the grid, the old ones are doomed.
    EXPECT_EQ(RaceManager::currentRace.get(), track);
    ASSERT_EQ(track->spawnedCars.size(), 6u);
    for (const auto& h : old) EXPECT_TRUE(std::none_of(track->spawnedCars.begin(), track->spawnedCars.end(),
                                                       [&](const auto& n) { return n.get() == h.get(); }));
    // Destruction takes effect during this frame, so the handles can only be checked after it.
    steps(1);
    for (const auto& h : old) EXPECT_FALSE(h);
    Motorcycle_Controller* player = track->spawnedCars[0].get();
    EXPECT_EQ(player, Motorcycle_Controller::playerCar());
    EXPECT_EQ(track->myState, RaceHandler::RaceState::INIT);
    // Race 3 was cancelled, so neither its stars nor the unlocking of race 4 may be stored.
    for (int s = 0; s < 4; ++s) EXPECT_FALSE(PlayerPrefs::hasKey("race_test_3_starx_" + std::to_string(s)));
    EXPECT_FALSE(PlayerPrefs::hasKey("raceunlockedx_4"));
}

TEST_F(RaceDirectorTest, CancellingOrEndingWithNoRaceDoesNothing) {
    LogCapture log;
    RaceManager::cancelRace(true);
    RaceManager::raceEnded(nullptr, false, true);
    EXPECT_FALSE(RaceManager::currentRace);
    EXPECT_FALSE(RaceManager::lastRace);
    EXPECT_TRUE(log.lines().empty());
    // The lookup list with gaps: switching every track off skips them.
    RaceHandler* track = straightTrack(10, 6, 20.0f, 2);
    (void)track;
    // Only number 2 has a track, leaving 0 and 1 empty. Returning from the call is the whole
    // check.
    RaceManager::hideOtherTriggers();
}

TEST_F(RaceDirectorTest, ThePlayButtonStartsOnlyARaceThatIsThereAndOpen) {
    RaceHandler* open = straightTrack(10, 6, 20.0f, 0);
    RaceHandler* locked = straightTrack(10, 6, 20.0f, 1);
    (void)locked;
    auto* select = GameObject::create("quib_select")->addComponent<Quib_Select>();
    LogCapture log;
    // Here the car number picks the track to race. Both refused presses come before the accepted
    // one, so the race found at the end can only come from the last press.
    select->setCar(7);  // no track has that number
    select->buttonPressed("btn_play");
    EXPECT_EQ(log.count("Quib_Select.startRace() Null Handler"), 1u);
    EXPECT_FALSE(RaceManager::currentRace);
    select->setCar(1);  // there, but not unlocked
    select->buttonPressed("btn_play");
    EXPECT_FALSE(RaceManager::currentRace);
    // Race 0 opens without a stored unlock: the fixture has emptied the preferences.
    select->setCar(0);
    select->buttonPressed("btn_play");
    EXPECT_EQ(RaceManager::currentRace.get(), open);
    EXPECT_EQ(open->spawnedCars.size(), 6u);
}

}  // namespace
}  // namespace race_test
