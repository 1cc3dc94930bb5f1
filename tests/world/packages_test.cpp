// Packages: collecting by driving through, what is stored and flashed, who
// may collect, the group counts with the missions' stars and the stored
// fallbacks, the totals, bad groups and names, a carried package with no
// zombie to carry it, and a collection that survives the process dying.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/scene/scene_manager.h"
#include "tests/world/package_fixture.h"
#include "world/mission_handler.h"
#include "world/mission_manager.h"

namespace world_test {
namespace {

// The second package, 30 m off and out of the car's way, makes the flashed total (2) differ from
// the number collected (1). The log count must still be 1 after the car has left and come back.
TEST_F(PackageTest, ThePlayerDrivingThroughAPlainPackageCollectsItOnceForGood) {
    CollectyCoin* coin = package("pkg_0_00", 0, spot);
    package("pkg_0_01", 0, spot + Vector3(30, 0, 0));
    ASSERT_TRUE(coin->subObject);
    EXPECT_EQ(coin->subObject->name(), "package_0_new");
    EXPECT_EQ(coin->subObject->transform()->parent()->name(), "!_NOSParent");
    EXPECT_NEAR(coin->subObject->transform()->position().y, spot.y + 1.0f, 1e-4f);

    LogCapture log;
    putCar(player, spot + Vector3(0, 0.1f, 0));
    steps(2);
    EXPECT_EQ(stored(coin), 1);
    EXPECT_EQ(log.count("CC_Trig"), 1u) << "the car's other colliders do not collect it again";
    EXPECT_EQ(puffs(), 4);
    ASSERT_TRUE(coin->subObject);
    EXPECT_EQ(coin->subObject->name(), "package_0_collected");
    EXPECT_EQ(lines(), countLines("Packages", 1, 2));
    EXPECT_EQ(CollectyCoin::getNumCollectedCoins(0), 1);
    EXPECT_EQ(PlayerPrefs::getInt("highest_nos_cache", 0), 1);

    // Out and through again: nothing more.
    clearLines();
    // The steps run 20 m away let the car leave the trigger, so that putting it back is a new
    // entry and not one long overlap.
    putCar(player, spot + Vector3(0, 0.1f, -20));
    steps(3);
    putCar(player, spot + Vector3(0, 0.1f, 0));
    steps(3);
    EXPECT_EQ(log.count("CC_Trig"), 1u);
    EXPECT_EQ(lines(), (std::array<std::string, 3>{}));
    EXPECT_EQ(CollectyCoin::getNumCollectedCoins(0), 1);
}

TEST_F(PackageTest, ACollectedRedPackageIsStoredAndFlashedAgainWithoutCountingAgain) {
    CollectyCoin* coin = package("pkg_2_00", 2, spot);
    LogCapture log;
    putCar(player, spot + Vector3(0, 0.1f, 0));
    steps(2);
    ASSERT_EQ(stored(coin), 1);
    // Only the stored key is removed, so a 1 read after the second pass must have been written by
    // that pass, while the group's count has to stay at 1.
    PlayerPrefs::deleteKey(coin->storeKey());
    clearLines();

    putCar(player, spot + Vector3(0, 0.1f, -20));
    steps(3);
    putCar(player, spot + Vector3(0, 0.1f, 0));
    steps(3);
    EXPECT_EQ(stored(coin), 1) << "stored again";
    EXPECT_EQ(log.count("CC_Trig"), 2u);
    EXPECT_EQ(lines(), countLines(TT::red("Red Packages"), 1, 1));
    EXPECT_EQ(PlayerPrefs::getInt("highest_nos_cache2", 0), 1);
}

TEST_F(PackageTest, TrafficRacersAndMissionsCollectNothing) {
    const struct {
        const char* what;
        bool byComputer;
        bool missionRunning;
    } cases[] = {
        {"a computer-driven car", true, false},
        {"the player during a mission", false, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // n goes up while the position is worked out, so the name below already has the next
        // number: the first case is pkg_0_1 at offset 0, the second pkg_0_2 at 20 m. Both cases
        // share one scene, hence the separate places and names.
        const Vector3 at = spot + Vector3(static_cast<float>(n++) * 20.0f, 0, 0);
        CollectyCoin* coin = package("pkg_0_" + std::to_string(n), 0, at);
        Motorcycle_Controller* car = player;
        if (c.byComputer) car = spawnCar("car_2", at + Vector3(0, 0.1f, -30), 0.0f, true);
        if (c.missionRunning) MissionManager::currentMission = GameObject::create("mission")->addComponent<MissionHandler>();
        LogCapture log;
        putCar(car, at + Vector3(0, 0.1f, 0));
        steps(3);
        // Calling collect directly with the car's body box shows that collect itself refuses,
        // whatever the trigger did before it.
        coin->collect(bodyBox(car));
        EXPECT_EQ(stored(coin), 0);
        EXPECT_FALSE(log.contains("CC_Trig"));
        EXPECT_EQ(coin->subObject->name(), "package_0_new");
        MissionManager::currentMission.reset();
        putCar(car, at + Vector3(0, 0.1f, -25));
    }
}

TEST_F(PackageTest, MissionStarsCountAsPackagesAndEachMissionAddsFourToTheTotal) {
    for (int i = 0; i < 5; ++i) {
        CollectyCoin* coin = package("pkg_0_0" + std::to_string(i), 0, spot + Vector3(3.0f * i, 0, 20), false, false);
        // Three of the five are marked as collected through the store alone; no car touches them.
        // With 2 and 4 stars from the missions the plain count must come to 9.
        if (i < 3) PlayerPrefs::setInt(coin->storeKey(), 1);
    }
    // Two missions holding two stars (1 and 2) and all four.
    const struct {
        const char* name;
        MissionHandler::CompletionTypes held;
    } missions[] = {{"m_two", MissionHandler::CompletionTypes::TwoStar},
                    {"m_four", MissionHandler::CompletionTypes::FourStar}};
    for (const auto& row : missions) {
        auto* m = GameObject::create(row.name)->addComponent<MissionHandler>();
        m->myName = row.name;
        PlayerPrefs::setInt("mission_" + std::string(row.name), static_cast<int>(row.held));
        MissionManager::RegisterMission(m);
    }
    steps(1);
    CollectyCoin::dirtyCache();
    EXPECT_EQ(CollectyCoin::getNumCollectedCoins(0), 3 + 2 + 4);
    EXPECT_EQ(CollectyCoin::getNumCollectedCoins(6), 1) << "one mission with four stars";
    EXPECT_EQ(CollectyCoin::numCompleteMissions(), 1);
    // A mission adds its four possible stars to the total whatever it holds now: 5 packages + 2 x
    // 4 = 13. With true as the second argument the missions are left out and 5 remain.
    EXPECT_EQ(CollectyCoin::getNumCoins(0, false), 5 + 8);
    EXPECT_EQ(CollectyCoin::getNumCoins(0, true), 5);
    EXPECT_EQ(CollectyCoin::numMissions(), 2);
    EXPECT_EQ(PlayerPrefs::getInt("highest_nos_cache", 0), 9);
    EXPECT_EQ(PlayerPrefs::getInt("highest_nos_cache6", 0), 1);
}

TEST_F(PackageTest, WithNothingCollectedHereTheStoredCountsAnswer) {
    package("pkg_0_00", 0, spot);
    package("pkg_1_00", 1, spot + Vector3(5, 0, 0));
    // stored is what the group's key holds and reads is what the count must return. They differ in
    // one row, where a negative count of -5 reads as 0.
    const struct {
        int group;
        int stored;
        int reads;
    } cases[] = {{0, 12, 12}, {3, 4, 4}, {4, 2, 2}, {1, -5, 0}, {6, 3, 3}};
    for (const auto& c : cases) PlayerPrefs::setInt(CollectyCoin::nosCacheKey(c.group), c.stored);
    CollectyCoin::dirtyCache();
    for (const auto& c : cases) EXPECT_EQ(CollectyCoin::getNumCollectedCoins(c.group), c.reads) << "group " << c.group;
    EXPECT_EQ(CollectyCoin::getNumCollectedCoins(9), 12) << "any other group reads as plain";
}

TEST_F(PackageTest, TotalsWaitForPackagesAndAreNotStoppedByAMissingMission) {
    LogCapture log;
    // These two calls ask for different groups, yet the message may come only once, because it is
    // tied to the scene and not to the group.
    EXPECT_EQ(CollectyCoin::getNumCoins(0, false), 0);
    EXPECT_EQ(CollectyCoin::getNumCoins(2, true), 0);
    EXPECT_EQ(log.count("Stopping coin check...(coins)"), 1u) << "once for this scene";
    EXPECT_FALSE(log.contains("(handlers)")) << "a city without missions is no fault";

    for (int i = 0; i < 3; ++i) package("pkg_2_0" + std::to_string(i), 2, spot + Vector3(3.0f * i, 0, 20), false, false);
    package("pkg_0_00", 0, spot + Vector3(0, 0, 30), false, false);
    EXPECT_EQ(CollectyCoin::getNumCoins(2, true), 3) << "counted again, not answered with 1";
    EXPECT_EQ(CollectyCoin::getNumCoins(0, false), 1);
    EXPECT_EQ(CollectyCoin::getNumCoins(6, false), 0);

    // A new scene without packages reports it again.
    CollectyCoin::resetStatics();
    // The three messages expected at the end are one from the empty scene at the start, one from
    // this call after the reset, and one from the bare scene, where the second call adds none.
    EXPECT_EQ(CollectyCoin::getNumCoins(0, false), 0);
    SceneManager::registerScene("bare", 7, [] {});
    SceneManager::loadScene("bare");
    EXPECT_EQ(CollectyCoin::getNumCoins(0, false), 0);
    EXPECT_EQ(CollectyCoin::getNumCoins(0, false), 0);
    EXPECT_EQ(log.count("Stopping coin check...(coins)"), 3u);
}

TEST_F(PackageTest, AGroupOutsideTheFiveCountsAndShowsAsPlainAndBadNamesAreReported) {
    LogCapture log;
    CollectyCoin* odd = package("pkg_odd", 7, spot);
    EXPECT_EQ(odd->subObject->name(), "package_0_new");
    package("unset", 0, spot + Vector3(5, 0, 0));
    package("pkg_twice", 2, spot + Vector3(10, 0, 0));
    package("pkg_twice", 2, spot + Vector3(15, 0, 0));
    // The plain group holds pkg_odd and the package named unset, so neither fault drops a package
    // from the total. Both packages called pkg_twice count as red: a shared name does not merge
    // them.
    EXPECT_EQ(CollectyCoin::getNumCoins(0, true), 2);
    EXPECT_EQ(CollectyCoin::getNumCoins(2, true), 2);
    EXPECT_EQ(log.count("group 7 is not 0 to 4"), 1u);
    EXPECT_TRUE(log.contains("a package has no name"));
    EXPECT_TRUE(log.contains("\"pkg_twice\" is used by more than one package"));

    putCar(player, spot + Vector3(0, 0.1f, 0));
    steps(2);
    EXPECT_EQ(stored(odd), 1);
    EXPECT_EQ(lines(), countLines("Packages", 1, 2));
    EXPECT_EQ(log.count("group 7 is not 0 to 4"), 1u);
}

TEST_F(PackageTest, ACarriedPackageWhoseModelCarriesNoZombieIsCollectedAsAPlainOne) {
    LogCapture log;
    // The true passed here asks for a carried package. With no zombie to hit, its own trigger is
    // all a car can touch, so the package has to stay enabled and keep it.
    CollectyCoin* coin = package("pkg_0_00", 0, spot, true);
    EXPECT_EQ(log.count("carries no zombie"), 1u);
    EXPECT_TRUE(coin->enabled());
    ASSERT_NE(coin->getComponent<Collider>(), nullptr) << "it keeps its own trigger";
    steps(2);
    EXPECT_EQ(coin->subObject->name(), "package_0_new");

    putCar(player, spot + Vector3(0, 0.1f, 0));
    steps(2);
    EXPECT_EQ(stored(coin), 1);
    EXPECT_EQ(coin->subObject->name(), "package_0_collected");
    EXPECT_EQ(log.count("carries no zombie"), 1u);
}

TEST_F(PackageTest, ACollectionSurvivesTheProcessBeingKilledRightAfterIt) {
    CollectyCoin* coin = package("pkg_2_00", 2, spot + Vector3(0, 0, 10));
    const std::filesystem::path store = PlayerPrefs::path();
    // The child opens the store itself: a connection must not cross a fork.
    PlayerPrefs::close();
    // The child works on a copy of the memory, so what collect changes on the coin there does not
    // reach the parent, which can learn of it only through the store.
    const pid_t pid = fork();
    if (pid == 0) {
        PlayerPrefs::open(store);
        coin->collect(bodyBox(player));
        // SIGKILL cannot be caught, so no destructor, exit handler or late flush runs, and a write
        // that collect had put off would be lost. _exit is reached only if raise fails; the child
        // then ends without a signal and WIFSIGNALED below fails the test.
        raise(SIGKILL);
        _exit(1);
    }
    // The starting 0 matters if fork fails: pid is then -1 and waitpid can return -1 as well,
    // which would match, but a status of 0 is no death by signal, so the test still stops.
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(PlayerPrefs::open(store));
    EXPECT_EQ(stored(coin), 1);
    EXPECT_EQ(PlayerPrefs::getInt("highest_nos_cache2", 0), 1);
}

}  // namespace
}  // namespace world_test
