// Store identification: the active store, the portal's sub-store from its
// configuration file, display names, the analytics store line and the
// store-ready event.

#include "engine/core/main_thread_queue.h"
#include "engine/services/platform_services.h"
#include "engine/scene/application.h"
#include "services/firebase_manager.h"
#include "services/rating_popup_manager.h"
#include "tests/services/game_services_fixture.h"

namespace {

// portal points at the ScriptedStorePortal last installed, which PlatformServices owns, so it must
// be taken again whenever another is installed. Tests script the portal's answers and
// configuration through it before create() adds the manager.
class StoreTest : public GameServicesTest {
protected:
    engine::ScriptedStorePortal* portal = nullptr;

    void SetUp() override {
        GameServicesTest::SetUp();
        auto p = std::make_unique<engine::ScriptedStorePortal>();
        // With a manual clock a delayed answer comes when the test advances the time, not when
        // real time passes.
        p->callbackThread().setManualClock(true);
        portal = p.get();
        engine::PlatformServices::setStorePortal(std::move(p));
    }

    CrossPlatformManager* create(AndroidStore target) {
        return engine::GameObject::create("store")->addComponent<CrossPlatformManager>(target);
    }
    // A fresh run with a portal build whose file says `udpStore`.
    CrossPlatformManager* portalBuild(std::optional<std::string> file) {
        // The order matters: the restart ends the run before, then a new portal gets its file, and
        // only then is the manager created, which depends on it.
        restart();
        SetUpPortal();
        portal->setConfiguration(std::move(file));
        return create(AndroidStore::DistributionPortal);
    }
    // Installs a new portal without the base fixture's set-up, so that it can run again in the
    // middle of a test.
    void SetUpPortal() {
        auto p = std::make_unique<engine::ScriptedStorePortal>();
        p->callbackThread().setManualClock(true);
        portal = p.get();
        engine::PlatformServices::setStorePortal(std::move(p));
    }
};

}  // namespace

TEST_F(StoreTest, NotSpecifiedActsAsGooglePlayAndIsReadyFromTheStartStep) {
    int finished = 0;
    // Registered before the manager exists, so the event cannot be missed.
    CrossPlatformManager::AddStoreInitializeFinishedListener([&] { ++finished; });
    engine::GameObject::create("fm")->addComponent<FirebaseManager>();
    create(AndroidStore::NotSpecified);
    frame();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(CrossPlatformManager::GetActiveStore(), StoreKind::GooglePlay);
    // The sub-store has a meaning for portal builds only; here it stays unknown.
    EXPECT_EQ(CrossPlatformManager::GetActiveUDPStore(), UDPStore::UNKNOWN);
    EXPECT_EQ(CrossPlatformManager::GetCleanStoreName(true), "Google Play Store");
    EXPECT_TRUE(log().contains("Store Initialization Successful"));
    // The store line waits for the SDK, then reads 'googleplay'.
    analytics().finishDependencyCheck();
    frames(2);
    EXPECT_TRUE(analytics().hasEvent("app_store", "name", "googleplay"));
    // The same value is kept as a user property, and is the first one set.
    EXPECT_EQ(analytics().userProperties().front(), std::make_pair(std::string("app_store"), std::string("googleplay")));
}

TEST_F(StoreTest, PortalStoresAreReadFromTheConfigurationFile) {
    struct Case {
        const char* file;
        UDPStore store;
        const char* genericName;
        const char* plainName;
    } cases[] = {
        {R"({"udpStore":"SamsungGalaxyStore"})", UDPStore::SAMSUNGGALAXYSTORE, "Galaxy Store", "Galaxy Store"},
        {R"({"udpStore":"Xiaomi_Store","key":"k"})", UDPStore::XIAOMI, "Mi GetApps Store", "Mi GetApps Store"},
        {R"({"udpStore":"SHAREit"})", UDPStore::SHAREIT, "app store", "Shareit"},
        {R"({"udpStore":"HTC"})", UDPStore::HTC, "Viveport Store", "Viveport Store"},
        {R"({"udpStore":"somewhere"})", UDPStore::UNKNOWN, "app store", "Unknown"},
        // Not the portal's file: logged, the store unknown.
        {"not json", UDPStore::UNKNOWN, "app store", "Unknown"},
        {R"({"udpStore":7})", UDPStore::UNKNOWN, "app store", "Unknown"},
        {R"(["udpStore"])", UDPStore::UNKNOWN, "app store", "Unknown"},
    };
    // Each case is a run of its own, so the store found for one file cannot pass for the next
    // one's.
    for (const Case& c : cases) {
        portalBuild(std::string(c.file));
        // The build stays a portal build even when the file names no known sub-store.
        EXPECT_EQ(CrossPlatformManager::GetActiveStore(), StoreKind::DistributionPortal);
        EXPECT_EQ(CrossPlatformManager::GetActiveUDPStore(), c.store) << c.file;
        EXPECT_EQ(CrossPlatformManager::GetCleanStoreName(true), c.genericName) << c.file;
        // The flag matters for some stores only: SHAREit gives "app store" with true and "Shareit"
        // with false, while HTC gives "Viveport Store" both ways.
        EXPECT_EQ(CrossPlatformManager::GetCleanStoreName(false), c.plainName) << c.file;
    }
    portalBuild(std::nullopt);
    EXPECT_TRUE(log().contains("is missing: this build belongs to the distribution portal"));
    EXPECT_EQ(CrossPlatformManager::GetActiveUDPStore(), UDPStore::UNKNOWN);
}

TEST_F(StoreTest, ThePortalBuildIsReadyWhenItsServiceAnswersAndALateListenerIsToldToo) {
    int finished = 0;
    std::string failure;
    CrossPlatformManager::AddStoreInitializeFinishedListener([&] { ++finished; });
    CrossPlatformManager::OnStoreInitializeFailed.subscribe([&](const std::string& why) { failure = why; });
    // The answer takes a moment: with no delay the portal's thread could answer
    // before the first frame ends, and "not yet" would depend on the scheduler.
    portal->setFails("no account", std::chrono::milliseconds(50));
    portal->setConfiguration(std::string(R"({"udpStore":"Huawei"})"));
    create(AndroidStore::DistributionPortal);
    frame();
    // The manual clock still stands at 0 of the 50 ms, so the portal has been asked but has not
    // answered.
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(portal->initializeCalls(), 1);
    // Three steps bring the answer in: the clock makes it due, waitIdle() lets the portal's thread
    // finish with it, and the frame hands it to the listeners.
    portal->callbackThread().advance(std::chrono::milliseconds(50));
    portal->callbackThread().waitIdle();
    frame();
    EXPECT_EQ(failure, "no account");
    // A failed start counts as finished too, so listeners are not left waiting.
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(log().contains("Store Initialization Failed - no account"));
    EXPECT_EQ(CrossPlatformManager::GetCleanStoreName(true), "Huawei AppGallery Store");

    // Subscribing after the event: told once, through the queue.
    int late = 0;
    CrossPlatformManager::AddStoreInitializeFinishedListener([&] { ++late; });
    EXPECT_EQ(late, 0);
    frame();
    EXPECT_EQ(late, 1);
    frames(2);
    EXPECT_EQ(late, 1);
    EXPECT_EQ(finished, 1);
}

TEST_F(StoreTest, StoreLinksOpenThePageOrTellThePlayerWhereToSearch) {
    // The link is built from the identifier, the toasts from the company name for more games and
    // the product name for a rating.
    engine::Application::setIdentity({"com.tamber.citydrive", "1.0.0", "City Drive", "Tamber"});
    engine::PlatformServices::urlOpener().setAllowedHosts({"play.google.com"});
    create(AndroidStore::GooglePlay);
    auto* links = engine::GameObject::create("links")->addComponent<RatingPopupManager>();
    links->OpenRateLinkURL();
    EXPECT_TRUE(log().contains("Opening URL: https://play.google.com/store/apps/details?id=com.tamber.citydrive"));
    // No more-games page is known to this build: the toast is the answer.
    links->OpenMoreGamesLink();
    EXPECT_TRUE(log().contains("Toast: Search Tamber on the Google Play Store to find more of our games!"));

    CrossPlatformManager* portalStore = portalBuild(std::string(R"({"udpStore":"QooApp"})"));
    (void)portalStore;
    // portalBuild() began a fresh run, so the identity is set again and the links object is made
    // anew.
    engine::Application::setIdentity({"com.tamber.citydrive", "1.0.0", "City Drive", "Tamber"});
    links = engine::GameObject::create("links")->addComponent<RatingPopupManager>();
    links->OpenRateLinkURL();
    EXPECT_TRUE(log().contains(
        "Toast: Search City Drive on the QooApp Game Store to leave a rating!\nYour ratings help us out a lot!"));
}
