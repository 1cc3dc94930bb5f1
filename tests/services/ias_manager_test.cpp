// Cross-promotion in a running game: feeds and images from a loopback HTTPS
// server, the image cache across restarts, saves, the views and their
// analytics, and stores without a feed.

#include <filesystem>

#include "content/src/cross_promotion.h"
#include "engine/core/preferences.h"
#include "engine/scene/application.h"
#include "engine/services/data_files.h"
#include "engine/services/platform_services.h"
#include "engine/ui/ui_root.h"
#include "services/firebase_analytics_manager.h"
#include "services/firebase_manager.h"
#include "services/ias_handler.h"
#include "tests/services/game_services_fixture.h"
#include "tests/support/ias_fixtures.h"

namespace {

struct Ad {
    Ad(const char* id) : slotid(id) {}
    std::string slotid;
    int64_t stamp = 100;
    bool active = true;
    std::string package;  // empty: com.sorrelgames.game + slotid
};

class IASManagerTest : public GameServicesTest {
protected:
    std::unique_ptr<FeedServer> server;

    void SetUp() override {
        GameServicesTest::SetUp();
        server = std::make_unique<FeedServer>(dataDir());
        server->install();
    }
    void TearDown() override {
        GameServicesTest::TearDown();
        server.reset();
    }

    std::string feedOf(const std::vector<Ad>& ads, bool withImages = true) {
        std::string out = R"({"slots":[)";
        for (size_t i = 0; i < ads.size(); ++i) {
            const Ad& a = ads[i];
            const std::string package = a.package.empty() ? "com.sorrelgames.game" + a.slotid : a.package;
            const std::string image = "/uploads/adverts/" + a.slotid + ".png";
            out += (i ? "," : "") + std::string(R"({"slotid":")") + a.slotid + R"(","updatetime":)" +
                   std::to_string(a.stamp) + R"(,"active":)" + (a.active ? "true" : "false") +
                   R"(,"adurl":"https://play.google.com/store/apps/details?id=)" + package + R"(&hl=en","imgurl":")" +
                   server->base() + image + R"(?v=3"})";
            if (withImages) server->serve(image, 200, testPng(64, 32, (unsigned char)(40 + 20 * i)), "image/png");
        }
        return out + "]}";
    }

    // The managers with this test's server for feeds and images.
    IAS_Manager* start(AndroidStore store = AndroidStore::GooglePlay,
                       const std::function<void(IAS_Manager&)>& more = {}) {
        startServices(store, [&](IAS_Manager& ias) {
            ias.feedServers = {server->base(), server->base()};
            ias.imageHosts = {server->authority()};
            if (more) more(ias);
        });
        return IAS_Manager::Instance.get();
    }
    void restartKeepingServer() {
        restart();
        server->install();
    }
    bool crashLineStarts(const std::string& prefix) const {
        for (const std::string& line : const_cast<IASManagerTest*>(this)->analytics().crashLines())
            if (line.rfind(prefix, 0) == 0) return true;
        return false;
    }
    static int position(int slot) {
        const AdSlotData* s = ias::GetAdSlotData(IAS_Manager::Instance->advertData(), 0, slot);
        return s ? s->lastSlotId : -1;
    }
    static bool ready(int slot, int offset) { return IAS_Manager::IsAdReady(0, slot, offset); }
    bool allReady() { return ready(1, 0) && ready(1, 1) && ready(1, 2) && ready(1, 3) && ready(2, 0); }
};

const std::vector<Ad> kFeed = {{"1a"}, {"1b"}, {"1c"}, {"1d"}, {"2a"}};

}  // namespace

TEST_F(IASManagerTest, AFirstRunMergesTheFeedCachesItsImagesAndSavesAfter200Frames) {
    server->serve("/ad/1.json", 200, feedOf(kFeed));
    start();
    ASSERT_TRUE(waitForSetUp());
    EXPECT_TRUE(log().contains("IAS Init [31] com.tamber.citydrive (1.0.0) (1.json) - ImpLog[PASS] ClkLog[PASS]"));
    ASSERT_TRUE(runUntil([&] { return log().contains("IAS Done"); }));
    EXPECT_EQ(server->requests("/ad/1.json"), 1);
    // A first run: every slot refreshed at the end of the merge.
    EXPECT_TRUE(log().contains("Refreshing banners for jsonFileId:0, wantedSlotInt: 1 has custom data? NO"));
    EXPECT_TRUE(log().contains("Refreshing banners for jsonFileId:0, wantedSlotInt: 2 has custom data? NO"));
    ASSERT_TRUE(runUntil([&] { return allReady(); }));
    for (const char* id : {"1a", "1b", "1c", "1d", "2a"}) {
        EXPECT_TRUE(engine::DataFiles::exists(std::string("IAS_") + id + ".png")) << id;
        EXPECT_EQ(server->requests(std::string("/uploads/adverts/") + id + ".png"), 1) << id;
    }
    // The installed-app properties go out once, with the first set-up.
    EXPECT_EQ(engine::PlayerPrefs::getInt("IASTotalGamesLogged"), 1);
    // The save comes 200 frames after the last request for one.
    EXPECT_FALSE(engine::PlayerPrefs::hasKey("IASAdvertData"));
    ASSERT_TRUE(runUntil([] { return engine::PlayerPrefs::hasKey("IASAdvertData"); }, 205));
    EXPECT_EQ(IAS_Manager::Instance->framesUntilIASSave, -1);

    // The next start shows the images from their files: no image request, and
    // the unchanged feed refreshes nothing more.
    const int before = server->totalRequests();
    restartKeepingServer();
    start();
    ASSERT_TRUE(runUntil([&] { return log().contains("IAS Done") && allReady(); }));
    EXPECT_EQ(server->totalRequests(), before + 1);  // the feed only
    EXPECT_TRUE(log().contains("Cached file exists for 2a"));
    EXPECT_EQ(log().count("Refreshing banners"), 2u);  // the start-up refresh of slots 1 and 2
    for (const auto& [name, value] : analytics().userProperties()) EXPECT_NE(name, "tamber_games_installed");

    // A cache file deleted between runs: reported, fetched and cached again.
    std::filesystem::remove(dataDir() / "IAS_2a.png");
    restartKeepingServer();
    start();
    ASSERT_TRUE(runUntil([&] { return ready(2, 0); }));
    EXPECT_TRUE(crashLineStarts("IAS saved cached image missing!"));
    EXPECT_EQ(server->requests("/uploads/adverts/2a.png"), 2);
    EXPECT_TRUE(engine::DataFiles::exists("IAS_2a.png"));
}

TEST_F(IASManagerTest, AFailedFeedKeepsTheModelAndSavesNothing) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        const char* crashLine;
    } cases[] = {
        {"status 500", 500, "{}", "IAS JSON download error - "},
        {"server-side error", 200, R"({"slots":[],"error":"There was an error"})",
         "IAS JSON download error! Serverside system error!"},
        {"empty", 200, "", "IAS JSON download error! Empty JSON!"},
        {"not JSON", 200, "{", "IAS JSON data invalid - "},
        {"a list", 200, "[]", "IAS temp advert data null!"},
        {"no slots", 200, R"({"slots":[]})", "IAS temp advert data no slots!"},
        {"two letters", 200, R"({"slots":[{"slotid":"1ab","adurl":"x","imgurl":"y"}]})",
         "IAS failed to parse slot char from '1ab'"},
        {"no letter", 200, R"({"slots":[{"slotid":"12","adurl":"x","imgurl":"y"}]})",
         "IAS failed to parse slot char from '12'"},
    };
    const IASModel cached = citydrive_test::adModel({citydrive_test::adSlot(1, 2, 0, server->authority())});
    for (const Case& c : cases) {
        restartKeepingServer();
        citydrive_test::storeAdModel(cached);
        const std::string stored = engine::PlayerPrefs::getString("IASAdvertData");
        server->serve("/ad/1.json", c.status, c.body);
        start();
        ASSERT_TRUE(runUntil([&] { return crashLineStarts(c.crashLine); })) << c.name;
        frames(IAS_Manager::kSaveDelayFrames + 10);
        EXPECT_FALSE(log().contains("IAS Done")) << c.name;
        EXPECT_EQ(IAS_Manager::Instance->advertData().size(), 1u) << c.name;
        EXPECT_EQ(IAS_Manager::Instance->advertData()[0].slotInts.size(), 1u) << c.name;
        EXPECT_EQ(engine::PlayerPrefs::getString("IASAdvertData"), stored) << c.name;
        // The cached adverts' images failed too (the server has none): no
        // advert is left marked as downloading.
        EXPECT_TRUE(runUntil([&] { return crashLineStarts("IAS image download error - "); })) << c.name;
        for (const AdData& ad : IAS_Manager::Instance->advertData()[0].slotInts[0].advert)
            EXPECT_FALSE(ad.isDownloading) << c.name << " " << char(ad.slotChar);
    }
}

TEST_F(IASManagerTest, ACorruptStoredModelIsDroppedAndTheRunGoesOnAsAFirstOne) {
    engine::PlayerPrefs::setString("IASAdvertData", "not-base64!");
    server->serve("/ad/1.json", 200, feedOf(kFeed));
    start();
    ASSERT_TRUE(runUntil([&] { return log().contains("IAS Done"); }));
    EXPECT_TRUE(crashLineStarts("IAS data corrupt - "));
    EXPECT_TRUE(log().contains("the stored cross-promotion model is dropped"));
    EXPECT_EQ(IAS_Manager::Instance->advertData()[0].slotInts.size(), 2u);

    restartKeepingServer();
    // Base64 of a model no feed can make: a slot numbered 0.
    citydrive_test::storeAdModel(citydrive_test::adModel({citydrive_test::adSlot(0, 1)}));
    start();
    ASSERT_TRUE(waitForSetUp());
    frame();
    EXPECT_TRUE(crashLineStarts("IAS decode fail - "));
    EXPECT_FALSE(engine::PlayerPrefs::hasKey("IASAdvertData"));
}

TEST_F(IASManagerTest, QuittingSavesAtOnceAndTheBackgroundSavesOncePerStay) {
    server->serve("/ad/1.json", 200, feedOf(kFeed, false));
    start();
    ASSERT_TRUE(runUntil([&] { return log().contains("IAS Done"); }));
    frames(10);
    ASSERT_FALSE(engine::PlayerPrefs::hasKey("IASAdvertData"));
    restartKeepingServer();  // the quit
    EXPECT_TRUE(engine::PlayerPrefs::hasKey("IASAdvertData"));

    start();
    ASSERT_TRUE(waitForSetUp());
    engine::PlayerPrefs::deleteKey("IASAdvertData");
    engine::Application::setPaused(true);
    EXPECT_TRUE(engine::PlayerPrefs::hasKey("IASAdvertData"));
    engine::PlayerPrefs::deleteKey("IASAdvertData");
    engine::Application::setFocus(false);  // still away: no second save
    EXPECT_FALSE(engine::PlayerPrefs::hasKey("IASAdvertData"));
    engine::Application::setFocus(true);
    engine::Application::setPaused(false);
    engine::Application::setPaused(true);
    EXPECT_TRUE(engine::PlayerPrefs::hasKey("IASAdvertData"));
}

TEST_F(IASManagerTest, ViewsShowReadyAdvertsReportImpressionsAndPickAgainOnAForcedRefresh) {
    // Slot 2 has two adverts and preloads only offset 0, so after a move its
    // next advert is not ready at once.
    server->serve("/ad/1.json", 200, feedOf({{"1a"}, {"1b"}, {"1c"}, {"1d"}, {"2a"}, {"2b"}}));
    start();
    engine::GameObject* root = engine::GameObject::create("UI Root");
    root->addComponent<engine::UIRoot>()->manualHeight = 720;
    IAS_Handler* main1 = crossPromotionView("main1", root, 1, 0, {.x = -300, .w = 200, .h = 100, .depth = 1})->getComponent<IAS_Handler>();
    IAS_Handler* back2 = crossPromotionView("back2", root, 1, 2, {.x = 0, .w = 200, .h = 100, .depth = 1})->getComponent<IAS_Handler>();
    IAS_Handler* main2 = crossPromotionView("main2", root, 2, 0, {.x = 300, .w = 200, .h = 100, .depth = 1})->getComponent<IAS_Handler>();
    // Before the set-up, no advert anywhere.
    EXPECT_FALSE(main1->isTextureAssigned);
    IAS_Manager::RefreshBanners(0, 1, true);
    ASSERT_TRUE(runUntil([&] { return main1->isTextureAssigned && back2->isTextureAssigned && main2->isTextureAssigned; }));
    ASSERT_TRUE(runUntil([&] { return allReady(); }));
    frames(5);
    EXPECT_EQ(analytics().countEvents("ias_impression"), 3u);
    auto sent = [](const std::string& package) {
        return FirebaseAnalyticsManager::Normalise(package, NameKind::EventParameterValue);
    };
    EXPECT_TRUE(analytics().hasEvent("ias_impression", "com_tamber_citydrive_main_", sent(main1->activePackageName)));
    EXPECT_TRUE(analytics().hasEvent("ias_impression", "com_tamber_citydrive_backscreen_", sent(back2->activePackageName)));
    EXPECT_EQ(main1->selfTexture->texture(), IAS_Manager::GetAdTexture(0, 1, 0));

    analytics().clear();
    log().clear();
    int forced = 0;
    IAS_Manager::OnForceChangeWanted.subscribe([&] { ++forced; });
    const std::string oldSlot2 = main2->activePackageName;
    const engine::TexturePtr oldSlot2Texture = main2->selfTexture->texture();
    for (int slot : {1, 2, 0}) IAS_Manager::RefreshBanners(0, slot, true);
    EXPECT_EQ(forced, 2);
    EXPECT_TRUE(log().contains("Refresh failed, blacklisted? Slot 0"));
    // Every view picked again after each forced refresh, one impression per
    // assignment: the slot-1 views twice each, the slot-2 view after slot 1's
    // refresh (its own had not moved yet) but not after its own.
    EXPECT_EQ(analytics().countEvents("ias_impression"), 5u);
    // Slot 2's next advert is not ready: the view keeps the old image and link.
    EXPECT_FALSE(main2->isTextureAssigned);
    EXPECT_EQ(main2->activePackageName, oldSlot2);
    EXPECT_EQ(main2->selfTexture->texture(), oldSlot2Texture);
    ASSERT_TRUE(runUntil([&] { return main2->isTextureAssigned; }));
    EXPECT_NE(main2->activePackageName, oldSlot2);
    EXPECT_EQ(analytics().countEvents("ias_impression"), 6u);

    // A click opens the store page through the opener's checks, counts the click and tells the player.
    engine::PlatformServices::urlOpener().setAllowedHosts({"play.google.com"});
    main1->OnClick();
    EXPECT_EQ(analytics().countEvents("ias_click"), 1u);
    EXPECT_TRUE(log().contains("Opening URL: https://play.google.com/store/apps/details?id="));
    EXPECT_TRUE(log().contains("Toast: Opening"));
    // A link the opener refuses is neither opened nor counted.
    engine::PlatformServices::urlOpener().setAllowedHosts({});
    main1->OnClick();
    EXPECT_EQ(analytics().countEvents("ias_click"), 1u);
}

TEST_F(IASManagerTest, AnalyticsTextsAreCutAndBlacklistedSlotsNeverMove) {
    Ad withdrawn("3a"), self("3b");
    withdrawn.active = false;
    self.package = "com.tamber.citydrive";
    server->serve("/ad/1.json", 200, feedOf({{"1a"}, {"2a"}, {"2b"}, withdrawn, self}, false));
    start(AndroidStore::GooglePlay, [](IAS_Manager& ias) { ias.blacklistedSlots = {2}; });
    ASSERT_TRUE(runUntil([&] { return log().contains("IAS Done"); }));
    IAS_Manager::Instance->bundleId = "com.tamber.abcdefghijklmnopqrs";  // 30 characters
    const std::string package(50, 'p');
    analytics().clear();
    IAS_Manager::OnImpression(package, false);
    IAS_Manager::OnClick(package, true);
    EXPECT_TRUE(analytics().hasEvent("ias_impression", "com_tamber_abcdefghijklmnop_main_", std::string(40, 'p')));
    EXPECT_TRUE(analytics().hasEvent("ias_click", "com_tamber_abcdefghijklmnop_backscreen_", std::string(40, 'p')));

    // Slot 3 has nothing to show: the walk lands on an advert all the same,
    // but no query answers the withdrawn advert or this game's own.
    EXPECT_NE(ias::GetSlotChar(IAS_Manager::Instance->advertData(), 0, 3, 0), 0);
    EXPECT_EQ(IAS_Manager::GetAdURL(0, 3, 0), "");
    EXPECT_EQ(IAS_Manager::GetAdPackageName(0, 3, 0), "");
    EXPECT_FALSE(IAS_Manager::IsAdReady(0, 3, 0));

    const int before = position(2);
    log().clear();
    IAS_Manager::RefreshBanners(0, 2, true);
    frames(10);
    EXPECT_EQ(position(2), before);
    EXPECT_FALSE(log().contains("id=com.sorrelgames.game2"));
}

TEST_F(IASManagerTest, AStoreWithoutAFeedLeavesCrossPromotionOff) {
    auto portal = std::make_unique<engine::ScriptedStorePortal>();
    portal->setConfiguration(std::string(R"({"udpStore":"HTC"})"));
    engine::PlatformServices::setStorePortal(std::move(portal));
    start(AndroidStore::DistributionPortal);
    ASSERT_TRUE(waitForSetUp());
    frames(30);
    EXPECT_TRUE(log().contains("IAS not supported on the app store"));
    EXPECT_FALSE(IAS_Manager::Instance->storeSupportsIAS());
    EXPECT_EQ(server->totalRequests(), 0);
    EXPECT_FALSE(engine::PlayerPrefs::hasKey("IASTotalGamesLogged"));
    for (const auto& [name, value] : analytics().userProperties()) EXPECT_NE(name, "tamber_games_installed");
    IAS_Manager::RefreshBanners(0, 1, true);
    EXPECT_FALSE(IAS_Manager::IsAdReady(0, 1, 0));
    EXPECT_EQ(IAS_Manager::GetAdURL(0, 1, 0), "");
}

TEST_F(IASManagerTest, InstalledSisterAppsAreSkippedAndCountedOnce) {
    auto plugin = std::make_unique<engine::ScriptedNativePlugin>();
    plugin->packageList = "com.sorrelgames.game1a,com.sorrelgames.game1b,";
    engine::PlatformServices::setNativePlugin(std::move(plugin));
    server->serve("/ad/1.json", 200, feedOf(kFeed, false));
    start();
    ASSERT_TRUE(runUntil([&] { return log().contains("IAS Done"); }));
    const AdData* installed = ias::GetAdDataByChar(IAS_Manager::Instance->advertData(), 0, 1, u'a');
    ASSERT_NE(installed, nullptr);
    EXPECT_TRUE(installed->isInstalled);
    // Both lists answered with the same two names (the stand-in ignores the filter).
    auto props = analytics().userProperties();
    EXPECT_NE(std::find(props.begin(), props.end(), std::make_pair(std::string("tamber_games_installed"), std::string("2"))),
              props.end());
    // Offsets 0 and 1 never land on an installed app while usable ones remain.
    for (int offset : {0, 1}) {
        const char16_t c = ias::GetSlotChar(IAS_Manager::Instance->advertData(), 0, 1, offset);
        EXPECT_TRUE(c == u'c' || c == u'd') << offset;
    }
}
