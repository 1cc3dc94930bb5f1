// Cross-promotion where a player meets it: the real game booted against a
// loopback advert server shows slots 1 and 2 in the garage and the next
// adverts of slot 1 in the quit dialog; a click opens the store page.

#include <unistd.h>

#include <thread>

#include "core/backscreen.h"
#include "engine/platform/input.h"
#include "services/ias_handler.h"
#include "services/ias_manager.h"
#include "tests/services/game_services_fixture.h"
#include "tests/support/game_harness.h"

namespace {

// The shape scripts/promo-server serves: slot 1 with four adverts, one
// inactive and one for this game; slot 2 with two.
void serveFeed(FeedServer& server) {
    const struct {
        const char* slotid;
        const char* package;
        bool active;
    } adverts[] = {
        {"1a", "com.tamber.roadrush", true},          {"1b", "com.sorrelgames.tinytanks", false},
        {"1c", "com.tamber.citydrive", true},         {"1d", "com.sorrelgames.skyhopper", true},
        {"2a", "com.tamber.dirtbike", true},          {"2b", "com.sorrelgames.pocketkart", true},
    };
    std::string feed = R"({"slots":[)";
    int shade = 60;
    for (const auto& a : adverts) {
        const std::string image = std::string("/uploads/adverts/") + a.slotid + "_banner.png";
        if (feed.back() == '}') feed += ",";
        feed += std::string(R"({"slotid":")") + a.slotid + R"(","updatetime":1700000000,"active":)" +
                (a.active ? "true" : "false") + R"(,"adurl":"https://play.google.com/store/apps/details?id=)" +
                a.package + R"(&hl=en","imgurl":")" + server.base() + image + R"(?v=1"})";
        server.serve(image, 200, testPng(128, 64, (unsigned char)(shade += 30)), "image/png");
    }
    server.serve("/ad/1.json", 200, feed + "]}");
}

IAS_Handler* view(const char* name) {
    engine::GameObject* object = citydrive_test::GameHarness::find(name);
    return object ? object->getComponent<IAS_Handler>() : nullptr;
}

// Frames with a moment between them, so the server's answers can arrive.
bool runUntil(citydrive_test::GameHarness& game, const std::function<bool()>& condition, int maxFrames = 10000) {
    for (int i = 0; i < maxFrames && !condition(); ++i) {
        game.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

}  // namespace

TEST(CrossPromotionInGame, GarageAndQuitDialogShowAdvertsAndAClickOpensTheStorePage) {
    const std::filesystem::path certs =
        std::filesystem::temp_directory_path() / ("citydrive-promo-in-game-" + std::to_string(::getpid()));
    std::filesystem::create_directories(certs);
    FeedServer server(certs);
    citydrive_test::GameHarness::Settings settings;
    settings.promoServer = server.base();
    citydrive_test::GameHarness game(settings);
    // The test's certificate authority, handed to the game's HTTP client in process.
    server.install();
    serveFeed(server);

    ASSERT_TRUE(game.bootToGarage());
    ASSERT_TRUE(runUntil(game, [] {
        return view("ias_slot1") && view("ias_slot1")->isTextureAssigned && view("ias_slot2")->isTextureAssigned;
    }));
    EXPECT_EQ(server.requests("/ad/1.json"), 1);
    // Never this game's own advert, never the inactive one.
    for (const char* name : {"ias_slot1", "ias_slot2"}) {
        EXPECT_NE(view(name)->activePackageName, "com.tamber.citydrive") << name;
        EXPECT_NE(view(name)->activePackageName, "com.sorrelgames.tinytanks") << name;
    }

    // A click on the garage's advert opens its store page (no browser in a
    // headless run) and, with no native plugin, says so on the toast line.
    const std::string link = view("ias_slot1")->activeUrl;
    ASSERT_TRUE(game.click("ias_slot1"));
    EXPECT_TRUE(game.log().contains("Opening URL: " + link));
    EXPECT_TRUE(game.log().contains("Toast: Opening " + view("ias_slot1")->activePackageName));

    // The quit dialog shows the next adverts of slot 1.
    game.pressKey(engine::Input::backKey);
    ASSERT_TRUE(Backscreen_Manager::Instance && Backscreen_Manager::Instance->windowState());
    ASSERT_TRUE(runUntil(game, [] { return view("ias_slot1_offset1") && view("ias_slot1_offset1")->isTextureAssigned; }));
    EXPECT_NE(view("ias_slot1_offset1")->activePackageName, view("ias_slot1")->activePackageName);
    EXPECT_TRUE(game.pressable(game.find("ias_slot1_offset1")));

    // Back to the game: slots 1 and 2 move on.
    const int before = ias::GetAdSlotData(IAS_Manager::Instance->advertData(), 0, 1)->lastSlotId;
    ASSERT_TRUE(game.click("btn_no"));
    EXPECT_NE(ias::GetAdSlotData(IAS_Manager::Instance->advertData(), 0, 1)->lastSlotId, before);

    game.stop();
    std::error_code ec;
    std::filesystem::remove_all(certs, ec);
}
