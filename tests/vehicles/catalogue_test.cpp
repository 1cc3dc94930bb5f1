// The vehicle catalogue and money, and the player's lives and crash reports.

#include <climits>
#include <regex>

#include "core/frame_ticker.h"
#include "engine/ui/ui_label.h"
#include "hud/instructor.h"
#include "tests/vehicles/component_fixture.h"
#include "vehicles/crash_logger.h"
#include "vehicles/health_system.h"
#include "vehicles/vehicle_manager.h"
#include "world/collecty_coin.h"
#include "world/object_hide.h"

namespace vehicle_test {
namespace {

using UNLOCKTYPE = Motorcycle_Controller::UNLOCKTYPE;

// Removes each bracketed run of hex digits and dashes, such as [FF0000] or [-], so the expected
// texts below hold only the words. A bracket with other characters in it would stay and fail the
// comparison.
std::string withoutTags(const std::string& text) { return std::regex_replace(text, std::regex("\\[[0-9A-Fa-f-]*\\]"), ""); }

class CatalogueTest : public ComponentTest {
protected:
    void SetUp() override {
        ComponentTest::SetUp();
        // The static VehicleManager queries answer from this component and its list, so it has to
        // exist and be filled before a test body runs.
        catalogue_ = GameObject::create("VehicleManager")->addComponent<VehicleManager>();
        vehicle_catalogue::fillCatalogue(*catalogue_);
    }

    // A template-like vehicle with the given unlock rule.
    static Motorcycle_Controller* rule(UNLOCKTYPE kind, int value) {
        // Only the two unlock fields are set, so a test can try a rule without depending on what
        // the catalogue holds. The object stays in the scene, since nothing here destroys it.
        auto* mc = GameObject::create("rule")->addComponent<Motorcycle_Controller>();
        mc->myUnlockType = kind;
        mc->myUnlockValue = value;
        return mc;
    }

    // Opponents carry isAI and are skipped. A spawn that left the previous player car behind would
    // show up as 2.
    static int playerCars() {
        int n = 0;
        for (Motorcycle_Controller* mc : Object::findObjectsOfType<Motorcycle_Controller>())
            if (!mc->isAI) ++n;
        return n;
    }

    VehicleManager* catalogue_ = nullptr;
};

// An id is the index into availableVehicles, and the selected id is kept in PlayerPrefs. Inserting
// or reordering entries would make a saved 3 select something other than car_4. The rows are a
// sample of the list, not the whole of it.
TEST_F(CatalogueTest, TheCatalogueKeepsItsStoredIdsInPlace) {
    const struct {
        int id;
        const char* carId;
        UNLOCKTYPE unlock;
    } rows[] = {{0, "car_1", UNLOCKTYPE::ALWAYS},   {1, "car_2", UNLOCKTYPE::DISTANCE}, {3, "car_4", UNLOCKTYPE::STARS},
                {7, "car_8", UNLOCKTYPE::NOSBLACK}, {8, "bike_1", UNLOCKTYPE::ALWAYS},  {10, "car_9", UNLOCKTYPE::REWARD}};
    // Asserted before the rows are read, since the highest id used is 10 and the list is indexed
    // directly.
    ASSERT_EQ(catalogue_->availableVehicles.size(), 11u);
    for (const auto& r : rows) {
        Motorcycle_Controller* mc = catalogue_->availableVehicles[static_cast<size_t>(r.id)].get();
        ASSERT_NE(mc, nullptr) << r.id;
        EXPECT_EQ(mc->carId, r.carId);
        EXPECT_EQ(mc->myUnlockType, r.unlock) << r.carId;
        // Every vehicle carries its body box where pads and fences look for it.
        Transform* box = mc->transform()->find("CollidersBox");
        ASSERT_NE(box, nullptr) << r.carId;
        EXPECT_EQ(box->gameObject()->tag(), "CarTriggers");
    }
    // These flags are checked by index too: 7 is car_8, 1 is car_2 and 8 is bike_1.
    EXPECT_TRUE(catalogue_->availableVehicles[7]->canFly);
    EXPECT_TRUE(catalogue_->availableVehicles[1]->isConvertible);
    EXPECT_TRUE(catalogue_->availableVehicles[8]->isBike);
    EXPECT_FLOAT_EQ(catalogue_->availableVehicles[5]->regularChaseDistance, 9.0f);
    ASSERT_EQ(catalogue_->opponentVehicles.size(), 5u);
    for (const auto& opponent : catalogue_->opponentVehicles) EXPECT_TRUE(opponent->isAI);
}

// With 11 entries the valid ids are 0 to 10. Three bad ids with three queries each make nine
// failing calls, yet a single log line is expected, so repeats and different bad ids share one
// report.
TEST_F(CatalogueTest, AnIdOutsideTheListIsLockedAndLoggedOnce) {
    LogCapture log;
    for (int id : {12, 12, -1}) {
        EXPECT_FALSE(VehicleManager::isVehicleUnlocked(id)) << id;
        EXPECT_EQ(VehicleManager::vehicleUnlockString(id), "Vehicle identification error.") << id;
        EXPECT_EQ(VehicleManager::vehiclePriceString(id), "") << id;
    }
    EXPECT_EQ(log.count("Querying Vehicle with out of bounds ID"), 1);
    EXPECT_TRUE(VehicleManager::isVehicleUnlocked(0));
    EXPECT_EQ(VehicleManager::vehiclePriceString(4), "15,000");

    // With the statics cleared, even id 0, whose rule is ALWAYS, reads as locked, and the texts
    // name the absent manager rather than a bad id.
    VehicleManager::resetStatics();
    EXPECT_FALSE(VehicleManager::isVehicleUnlocked(0));
    EXPECT_EQ(VehicleManager::vehicleUnlockString(0), "Vehicle Manager Not Loaded");
    EXPECT_EQ(VehicleManager::vehiclePriceString(0), "Vehicle Manager Not Loaded");
}

TEST_F(CatalogueTest, UnlockRulesAndTheirTexts) {
    // The comparison drops the fraction, so 4999.9 counts as 4999 against 5000 and stays locked,
    // although the text in whole kilometres already reads 5/5.
    Instructor::setDistanceDriven(4999.9f);
    // Slot 0 supplies the NOS count (3 of 25) and slot 1 the NOSBLUE count. In slot 1, 10 against
    // a rule of 10 shows that reaching the value is enough.
    CollectyCoin::setHighestNosCache(0, 3);
    CollectyCoin::setHighestNosCache(1, 10);
    const struct {
        const char* what;
        UNLOCKTYPE kind;
        int value;
        bool unlocked;
        const char* text;
    } cases[] = {
        {"the odometer is truncated", UNLOCKTYPE::DISTANCE, 5000, false, "Drive 5km to unlock! (5/5)"},
        {"packages short", UNLOCKTYPE::NOS, 25, false, "Collect 25 packages to unlock. (3/25)"},
        {"blue packages enough", UNLOCKTYPE::NOSBLUE, 10, true, "Collect 10 blue packages to unlock. (10/10)"},
        {"one star", UNLOCKTYPE::STARS, 1, false, "Earn 1 star:star: to unlock. (0/1)"},
        {"two stars", UNLOCKTYPE::STARS, 2, false, "Earn 2 stars:star: to unlock. (0/2)"},
        {"bought", UNLOCKTYPE::MONEY, 15000, true, ""},
        {"free", UNLOCKTYPE::ALWAYS, 0, true, "This one's a freebie!"},
    };
    for (const auto& c : cases) {
        Motorcycle_Controller* mc = rule(c.kind, c.value);
        // Passing -1 leaves the amount to the rule's own kind, such as the odometer or a package
        // count. The checks after the loop pass a real amount, which replaces that source.
        EXPECT_EQ(VehicleManager::isVehicleUnlocked(mc, -1), c.unlocked) << c.what;
        EXPECT_EQ(withoutTags(VehicleManager::vehicleUnlockString(mc)), c.text) << c.what;
    }
    // An explicit value is compared whatever the kind.
    EXPECT_TRUE(VehicleManager::isVehicleUnlocked(rule(UNLOCKTYPE::STARS, 3), 3));
    // Even ALWAYS is refused here, because 2 falls short of the rule's 3.
    EXPECT_FALSE(VehicleManager::isVehicleUnlocked(rule(UNLOCKTYPE::ALWAYS, 3), 2));
    // Nothing driven yet reads 0, not an empty count.
    Instructor::setDistanceDriven(0.0f);
    EXPECT_EQ(withoutTags(VehicleManager::vehicleUnlockString(rule(UNLOCKTYPE::DISTANCE, 5000))),
              "Drive 5km to unlock! (0/5)");
}

// The flag picks the direction: true adds, false subtracts. The balance has no floor at zero, so
// 1000 - 1500 gives -500; only the limits of int hold it.
TEST_F(CatalogueTest, MoneyStartsAtNothingAndSaturatesInsteadOfWrapping) {
    EXPECT_EQ(VehicleManager::PlayerMoney(), 0);
    VehicleManager::ChangePlayerMoney(1000, true);
    // Reading the key with a default of -1 shows that the change was written to the store and not
    // just held in memory.
    EXPECT_EQ(PlayerPrefs::getInt("pMoney", -1), 1000);
    VehicleManager::ChangePlayerMoney(1500, false);
    EXPECT_EQ(VehicleManager::PlayerMoney(), -500);
    // Adding 100 to INT_MAX - 5 would pass the limit by 95, so the result must stop at INT_MAX.
    // The INT_MIN case below mirrors it.
    PlayerPrefs::setInt("pMoney", INT_MAX - 5);
    VehicleManager::ChangePlayerMoney(100, true);
    EXPECT_EQ(VehicleManager::PlayerMoney(), INT_MAX);
    PlayerPrefs::setInt("pMoney", INT_MIN + 5);
    VehicleManager::ChangePlayerMoney(100, false);
    EXPECT_EQ(VehicleManager::PlayerMoney(), INT_MIN);
}

TEST_F(CatalogueTest, SpawningTheSelectionReplacesThePlayersCarAndFallsBackToTheFirst) {
    LogCapture log;
    VehicleManager::setSelectedVehicle(3);
    EXPECT_TRUE(log.contains("selvehicle"));
    GameObject* police = VehicleManager::testSpawn();
    ASSERT_NE(police, nullptr);
    EXPECT_EQ(police->getComponent<ObjectHide>(), nullptr);
    steps(1);
    EXPECT_EQ(Motorcycle_Controller::playerCar()->carId, "car_4");

    // The two ids fail for different reasons: 9 lies inside the list of 11 but cannot be driven,
    // while 40 lies outside it. Both end in car_1, each with its own log line.
    const struct {
        int stored;
        const char* line;
    } fallbacks[] = {{9, "vehicle 9 cannot be driven yet"}, {40, "vehicle 40 is not in the catalogue"}};
    for (const auto& f : fallbacks) {
        // Written straight to the store, as a selection left by an earlier run would be, without
        // going through setSelectedVehicle.
        PlayerPrefs::setInt("cached_vehicle_id", f.stored);
        ASSERT_NE(VehicleManager::testSpawn(), nullptr);
        steps(1);
        EXPECT_TRUE(log.contains(f.line)) << f.stored;
        EXPECT_EQ(Motorcycle_Controller::playerCar()->carId, "car_1") << f.stored;
        // The fallback affects only the car that is spawned; the stored choice is kept.
        EXPECT_EQ(VehicleManager::selectedVehicle(), f.stored);
        EXPECT_EQ(playerCars(), 1) << f.stored;
    }
}

// --- lives ----------------------------------------------------------------------------------

class LivesTest : public ComponentTest {
protected:
    // Builds the lives display and the end-of-lives screen by hand. The screen is a root object of
    // its own, so hiding it does not switch off the hud object that carries HealthSystem. The
    // references are set before the first step, so the component already has its label and screen
    // when it first runs.
    void SetUp() override {
        ComponentTest::SetUp();
        GameObject* hud = GameObject::create("hud");
        label_ = GameObject::create("lives", hud->transform())->addComponent<UILabel>();
        screen_ = GameObject::create("end_of_lives");
        offer_ = GameObject::create("offer", screen_->transform())->addComponent<UILabel>();
        screen_->setActive(false);
        lives_ = hud->addComponent<HealthSystem>();
        lives_->healthCount = label_;
        lives_->healthEndScreen = screen_;
        lives_->moneyValueEndScreen = offer_;
        steps(1);
    }

    HealthSystem* lives_ = nullptr;
    UILabel* label_ = nullptr;
    UILabel* offer_ = nullptr;
    GameObject* screen_ = nullptr;
};

// With no stored value, 10 is both returned and written, as the read with a default of -1 shows. A
// negative count reads as 0, and INT_MAX - 1 plus 5 stops at INT_MAX instead of wrapping.
TEST_F(LivesTest, AFreshStoreHoldsTenLivesAndABadOneNone) {
    EXPECT_EQ(HealthSystem::PlayerHealth(), 10);
    EXPECT_EQ(PlayerPrefs::getInt("pHealth", -1), 10);
    EXPECT_EQ(label_->text(), "x10");
    PlayerPrefs::setInt("pHealth", -7);
    EXPECT_EQ(HealthSystem::PlayerHealth(), 0);
    PlayerPrefs::setInt("pHealth", INT_MAX - 1);
    lives_->ChangePlayerHealth(5, true);
    EXPECT_EQ(HealthSystem::PlayerHealth(), INT_MAX);
}

// Follows one repair from the last life to the restored car. The price is 1000, so 999 is one
// short: the press leaves the screen open and the money untouched. With 1000 the press takes it
// all, gives 5 lives, closes the screen and clears the ticker flag.
TEST_F(LivesTest, TheLastLifeOpensTheOfferAndARepairNeedsTheMoney) {
    car_template::buildFlatTestGround(200.0f);
    Motorcycle_Controller* car = spawn("car_1");
    PlayerPrefs::setInt("pHealth", 1);
    PlayerPrefs::setInt("pMoney", 999);
    lives_->PlayerCrashed();
    EXPECT_EQ(HealthSystem::PlayerHealth(), 0);
    EXPECT_TRUE(screen_->activeSelf());
    EXPECT_TRUE(FrameTicker::endLivesScreen);
    EXPECT_EQ(offer_->text(), "NOT ENOUGH MONEY");
    lives_->PressRepair();
    EXPECT_TRUE(screen_->activeSelf());
    EXPECT_EQ(VehicleManager::PlayerMoney(), 999);

    PlayerPrefs::setInt("pMoney", 1000);
    // The offer is shown again after the balance changes, and its text now gives the price instead
    // of the refusal.
    lives_->ShowRewardOffer();
    EXPECT_EQ(offer_->text(), "1000C \n Restore 5 Lives");
    // No step runs between this and the repair, so the car has not fallen, and the expected height
    // of 31.6 is 30 plus a lift of 1.6.
    car->transform()->setPosition({0, 30, 0});
    lives_->PressRepair();
    EXPECT_EQ(VehicleManager::PlayerMoney(), 0);
    EXPECT_EQ(HealthSystem::PlayerHealth(), 5);
    EXPECT_EQ(label_->text(), "x5");
    EXPECT_FALSE(screen_->activeSelf());
    EXPECT_FALSE(FrameTicker::endLivesScreen);
    // Restored where it stands: back on its wheels, lifted clear.
    EXPECT_NEAR(car->transform()->position().y, 31.6f, 1e-3f);
    // A second press of a hidden screen charges nothing.
    lives_->PressRepair();
    EXPECT_EQ(VehicleManager::PlayerMoney(), 0);
}

// A tutorial crash leaves the count at 10. Saving before a race raises 0 to 1 and stores that 1
// under both pHealth and lHealth.
TEST_F(LivesTest, TutorialCrashesAreFreeAndARaceNeverStartsWithoutALife) {
    RaceManager::isTutorial = true;
    lives_->PlayerCrashed();
    EXPECT_EQ(HealthSystem::PlayerHealth(), 10);
    PlayerPrefs::setInt("pHealth", 0);
    lives_->SaveLastPlayerHealth();
    EXPECT_EQ(HealthSystem::PlayerHealth(), 1);
    EXPECT_EQ(PlayerPrefs::getInt("lHealth", -1), 1);
}

TEST_F(LivesTest, AnAdvertGivesThreeLivesBackAndWithoutAScreenNoOfferFreezesTheGame) {
    PlayerPrefs::setInt("pHealth", 0);
    lives_->ShowRewardOffer();
    // The advert path takes 0 to 3 lives and must also hide the screen and clear the flag, as a
    // paid repair does.
    lives_->GetRewardLive();
    EXPECT_EQ(HealthSystem::PlayerHealth(), 3);
    EXPECT_FALSE(screen_->activeSelf());
    EXPECT_FALSE(FrameTicker::endLivesScreen);

    // With the screen gone, the last crash has nothing to show. The flag must stay false, since no
    // button would be there to clear it, and a log line reports the case instead.
    Object::destroyImmediate(screen_);
    LogCapture log;
    PlayerPrefs::setInt("pHealth", 1);
    lives_->PlayerCrashed();
    EXPECT_FALSE(FrameTicker::endLivesScreen);
    EXPECT_TRUE(log.contains("no end-of-lives screen"));
}

// The first Instance call makes the object and the second returns the same one. Whether a report
// is accepted depends on the time since the last, so the step counts matter: 150 steps are 3 s and
// 300 are 6 s.
TEST_F(LivesTest, TheCrashLoggerDropsReportsInsideTheirCooldown) {
    CrashLogger* logger = CrashLogger::Instance();
    ASSERT_NE(logger, nullptr);
    EXPECT_EQ(CrashLogger::Instance(), logger);
    EXPECT_NE(GameObject::find("CrashLogger_Instance"), nullptr);
    logger->useDebugLogging = true;
    LogCapture log;
    steps(300);  // past the first cooldown from the start of the run
    EXPECT_TRUE(logger->registerRestore(1, {1, 2, 3}, {0, 0, 1}, {0, 1, 0}, true));
    // The nine numbers are the position, forward and up vectors in argument order, with two
    // decimals each.
    EXPECT_TRUE(log.contains("|CarRestoredNormal1||[[1.00||2.00||3.00||0.00||0.00||1.00||0.00||1.00||0.00||]]"));
    steps(150);  // 3 s
    // Only 3 s after the accepted restore, this one is dropped although its up vector differs.
    EXPECT_FALSE(logger->registerRestore(1, {1, 2, 3}, {0, 0, 1}, {0, -1, 0}, false));

    // A crash is accepted at the very moment a restore is refused, so the restore cooldown does
    // not hold crashes back.
    EXPECT_TRUE(logger->registerCrash(2, {0, 0, 0}, {0, 0, 1}, 25.0f));
    steps(150);
    EXPECT_TRUE(logger->registerCrash(2, {0, 0, 0}, {0, 0, 1}, 25.0f));
    steps(150);
    // The gap is again 3 s, which was enough at 25, but with 19 as the last argument the report is
    // dropped.
    EXPECT_FALSE(logger->registerCrash(2, {0, 0, 0}, {0, 0, 1}, 19.0f));
}

}  // namespace
}  // namespace vehicle_test
