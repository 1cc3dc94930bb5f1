// The services' settings: the built-in table, the command line's overrides
// and the data folder's settings file.

#include "content/src/service_settings.h"
#include "engine/services/data_files.h"
#include "engine/services/platform_services.h"
#include "tests/services/game_services_fixture.h"

using ServiceSettingsTest = GameServicesTest;

TEST_F(ServiceSettingsTest, BuiltInValuesOverridesAndTheSettingsFile) {
    ServiceSettings built = makeServiceSettings({});
    EXPECT_EQ(built.identity.identifier, "com.tamber.citydrive");
    EXPECT_EQ(built.identity.productName, "City Drive");
    EXPECT_EQ(built.identity.companyName, "Tamber");
    EXPECT_FALSE(built.identity.version.empty());
    EXPECT_EQ(built.store, AndroidStore::GooglePlay);
    // No server of the build resolves.
    for (const std::string& server : {built.feedServers.publisher, built.feedServers.sister})
        EXPECT_NE(server.find(".invalid"), std::string::npos) << server;
    EXPECT_TRUE(built.caFile.empty());

    // The first override stands in for both feed servers, and its host with the port, less the
    // scheme, becomes the one image host; the second names the store.
    ServiceSettings local = makeServiceSettings({"https://127.0.0.1:8443", "portal"});
    EXPECT_EQ(local.feedServers.publisher, "https://127.0.0.1:8443");
    EXPECT_EQ(local.feedServers.sister, "https://127.0.0.1:8443");
    EXPECT_EQ(local.imageHosts, std::vector<std::string>{"127.0.0.1:8443"});
    EXPECT_EQ(local.store, AndroidStore::DistributionPortal);
    EXPECT_EQ(makeServiceSettings({"", "notspecified"}).store, AndroidStore::NotSpecified);
    EXPECT_EQ(makeServiceSettings({"", "amazon"}).store, AndroidStore::AmazonAppStore);

    // makeServiceSettings() reads the file anew on each call, so what is written here shows in the
    // very next settings.
    ASSERT_TRUE(engine::DataFiles::writeText(kSettingsFileName, R"({"ca_file":"/tmp/promo-ca.pem"})"));
    EXPECT_EQ(makeServiceSettings({}).caFile, "/tmp/promo-ca.pem");
    // Broken in three ways: JSON that ends early, an array at the top, and a number where the
    // path's text belongs.
    for (const char* bad : {"{", "[1]", R"({"ca_file":3})"}) {
        ASSERT_TRUE(engine::DataFiles::writeText(kSettingsFileName, bad));
        // Emptied for each file, or the line logged for the one before would satisfy the check
        // below.
        log().clear();
        EXPECT_TRUE(makeServiceSettings({}).caFile.empty()) << bad;
        EXPECT_TRUE(log().contains("ignored")) << bad;
    }
}

TEST_F(ServiceSettingsTest, ApplyingSetsTheIdentityAndTheOpenersHostsAndLaunchesOnlyInAWindow) {
    applyServiceSettings(makeServiceSettings({}), false);
    EXPECT_EQ(engine::Application::identity().identifier, "com.tamber.citydrive");
    engine::UrlOpener& opener = engine::PlatformServices::urlOpener();
    EXPECT_FALSE(opener.launchEnabled());
    // True although launching is off: the answer tells whether the host is allowed, not whether a
    // browser opened.
    EXPECT_TRUE(opener.openUrl("https://play.google.com/store/apps/details?id=com.tamber.roadrush"));
    EXPECT_FALSE(opener.openUrl("https://evil.example/"));
    // The opener is held by reference, so the second apply shows on the same object.
    applyServiceSettings(makeServiceSettings({}), true);
    EXPECT_TRUE(opener.launchEnabled());
    opener.setLaunchEnabled(false);  // no browser from a test
}
