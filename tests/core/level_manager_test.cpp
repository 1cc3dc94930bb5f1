/*
 * Builds tracks and restore points as bare scene objects and checks the static lookups over them:
 * a race by its number, the star total, the unlocks and the nearest restore point. The race table
 * is filled from the scene by the first query that finds a track and is then kept, so tracks must
 * exist before that query or the statics must be reset. Stars and unlocks live in the preference
 * store, which the tests also read and write by key.
 */
#include "core/level_manager.h"

#include "races/race_handler.h"
#include "tests/core/core_fixture.h"

namespace {

using engine::GameObject;

class LevelManagerTest : public CoreTest {
protected:
    // Number and name are set after the component is added, so a track must be complete before the
    // first lookup sorts it.
    static RaceHandler* track(const std::string& name, int number) {
        auto* race = GameObject::create(name)->addComponent<RaceHandler>();
        race->raceNumber = number;
        race->myName = name;
        return race;
    }
};

TEST_F(LevelManagerTest, FirstTrackWithANumberHoldsItsSlot) {
    RaceHandler* a = track("a", 0);
    RaceHandler* b = track("b", 1);
    track("b_again", 1);  // not reachable by number
    // The count includes the duplicate, so it is 3 although only slots 0 and 1 are filled; that is
    // why number 2 finds nothing.
    EXPECT_EQ(LevelManager::numRaces(), 3);
    EXPECT_EQ(LevelManager::raceForLevel(0, false), a);
    EXPECT_EQ(LevelManager::raceForLevel(1, false), b);
    EXPECT_EQ(LevelManager::raceForLevel(2, false), nullptr);
    EXPECT_EQ(LevelManager::raceForLevel(-1, false), nullptr);
    EXPECT_EQ(LevelManager::raceForLevel(3, false), nullptr);
}

TEST_F(LevelManagerTest, NumberOutOfRangeIsDroppedLeavingAGap) {
    std::vector<RaceHandler*> tracks;
    // The track at index 7 gets number 16, one past the last slot. With race15 there are 16
    // tracks, all of them counted, but slot 7 stays empty and 16 is not reachable.
    for (int i = 0; i < 15; ++i) tracks.push_back(track("race" + std::to_string(i), i == 7 ? 16 : i));
    tracks.push_back(track("race15", 15));
    EXPECT_EQ(LevelManager::numRaces(), 16);
    EXPECT_EQ(LevelManager::raceForLevel(7, false), nullptr);
    EXPECT_EQ(LevelManager::raceForLevel(16, false), nullptr);
    EXPECT_EQ(LevelManager::raceForLevel(15, false), tracks[15]);
}

TEST_F(LevelManagerTest, EmptySceneIsSearchedAgainAndBuiltOnce) {
    EXPECT_EQ(LevelManager::numRaces(), 0);
    EXPECT_EQ(LevelManager::refreshRaceStars(), 0);
    // A search that found nothing does not mark the table as built, so the track created next is
    // still picked up.
    EXPECT_FALSE(LevelManager::hasSortedRaces);
    RaceHandler* a = track("a", 0);
    EXPECT_EQ(LevelManager::raceForLevel(0, false), a);
    track("late", 1);
    EXPECT_EQ(LevelManager::numRaces(), 1);  // never rebuilt

    LevelManager::resetStatics();
    engine::LogCapture log;
    // Passing true makes the lookup log its steps. The comparison is exact, so one line more or
    // less fails.
    LevelManager::raceForLevel(0, true);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"A", "B", "C", "D", "E", "E"}));
}

TEST_F(LevelManagerTest, StarsAreCountedFromTheStore) {
    track("harbour", 0);
    track("hills", 1);
    // The key holds the track's name and the star's index. Harbour has two stars and hills one;
    // the entry stored as 0 does not count, so the total is 3.
    engine::PlayerPrefs::setInt("race_harbour_starx_0", 1);
    engine::PlayerPrefs::setInt("race_harbour_starx_3", 1);
    engine::PlayerPrefs::setInt("race_hills_starx_2", 1);
    engine::PlayerPrefs::setInt("race_hills_starx_1", 0);
    EXPECT_EQ(LevelManager::refreshRaceStars(), 3);
}

TEST_F(LevelManagerTest, Unlocks) {
    // Must be off here, because during the first race every track counts as unlocked and the
    // locked cases would not show.
    RaceManager::isFirstRace = false;
    RaceHandler* first = track("first", 0);
    RaceHandler* second = track("second", 1);
    EXPECT_TRUE(LevelManager::isLevelUnlocked(0));
    EXPECT_TRUE(LevelManager::isLevelUnlocked(first));
    EXPECT_FALSE(LevelManager::isLevelUnlocked(1));
    EXPECT_FALSE(LevelManager::isLevelUnlocked(second));
    EXPECT_FALSE(LevelManager::isLevelUnlocked(nullptr));

    engine::LogCapture log;
    LevelManager::setLevelUnlocked(1, 1);
    EXPECT_TRUE(log.contains("SLU"));
    EXPECT_EQ(engine::PlayerPrefs::getInt("raceunlockedx_1"), 1);
    EXPECT_TRUE(LevelManager::isLevelUnlocked(second));

    // The tutorial race counts every track as unlocked, but not a missing one by number.
    RaceManager::isFirstRace = true;
    // This track is created after the table was filled. Passed by pointer it is unlocked, but
    // number 2 finds no race in the table and stays locked.
    EXPECT_TRUE(LevelManager::isLevelUnlocked(track("third", 2)));
    EXPECT_TRUE(LevelManager::isLevelUnlocked(nullptr));
    EXPECT_FALSE(LevelManager::isLevelUnlocked(2));
}

TEST_F(LevelManagerTest, NearestRestorePoint) {
    EXPECT_FALSE(LevelManager::getNearestRestorePoint({0, 0, 0}));
    EXPECT_EQ(LevelManager::lastRestorePoint, engine::Vector3(0, 0, 0));

    auto point = [](const char* name, engine::Vector3 at) {
        GameObject* p = GameObject::create(name);
        p->setTag("Respawn");
        p->transform()->setPosition(at);
    };
    point("east", {10, 0, 0});
    point("west", {-10, 0, 0});
    point("far", {100, 0, 0});
    // Nearer to the first query than any tagged point, about 5.1 against 11.2 for east and west,
    // so it would win if the tag were ignored.
    GameObject::create("untagged")->transform()->setPosition({1, 0, 0});

    ASSERT_TRUE(LevelManager::getNearestRestorePoint({0, 5, 0}));  // a tie: the first found wins
    // The stored position lies 0.1 above the point itself.
    EXPECT_EQ(LevelManager::lastRestorePoint, engine::Vector3(10, 0.1f, 0));
    ASSERT_TRUE(LevelManager::getNearestRestorePoint({-9, 0, 0}));
    EXPECT_EQ(LevelManager::lastRestorePoint, engine::Vector3(-10, 0.1f, 0));
}

}  // namespace
