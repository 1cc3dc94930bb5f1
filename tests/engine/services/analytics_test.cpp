/*
 * Checks that analytics and crash reports end up as JSON lines in a local file, and that a
 * scripted service SDK calls back on its own thread. The sink tests go through the platform
 * services and then read the file back, so the order of calls is the order of the records. The SDK
 * test waits for the callback thread before it drains the main-thread queue, so that both results
 * have been posted.
 */
#include "services_fixture.h"

#include <sstream>

#include "engine/services/data_files.h"
#include "engine/services/json_reader.h"
#include "engine/services/local_analytics.h"

using namespace engine;
using namespace std::chrono_literals;

class AnalyticsTest : public ServicesTest {
protected:
    // A missing file reads as empty text and gives no lines. A line that does not parse fails the
    // test and is left out, so a size check after the call fails too.
    std::vector<JsonDocument> sinkLines() {
        std::vector<JsonDocument> out;
        std::istringstream in(DataFiles::readText(JsonLinesSink::kDefaultFileName).value_or(""));
        std::string line;
        while (std::getline(in, line)) {
            auto doc = JsonDocument::parse(line);
            EXPECT_TRUE(doc) << line;
            if (doc) out.push_back(*doc);
        }
        return out;
    }
};

TEST_F(AnalyticsTest, EventsPropertiesIdsAndCrashLinesGoToTheSinkAsJsonLines) {
    auto& analytics = PlatformServices::analytics();
    auto& crash = PlatformServices::crashReports();
    analytics.setUserId("0f8fad5b-d9cb-469f-a165-70867728950e");
    analytics.logEvent("admob_ttl", {{"init_full", 1.25}});
    analytics.logEvent("reward_ad_load_failed", {{"error", int64_t(3)}});
    analytics.logEvent("app_store", {{"name", std::string("googleplay")}});
    analytics.setUserProperty("app_store", "googleplay");
    crash.log("IAS JSON download error - HTTP error 404");
    crash.setCustomKey("app_store", "googleplay");
    crash.recordException("boom");
    analytics.setCollectionEnabled(false);
    analytics.logEvent("dropped", {});

    auto lines = sinkLines();
    // One user id, three events, one user property and three crash records make 8; the event
    // logged after collection was switched off must not be a ninth. The indices below follow the
    // call order.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0].root()["kind"].getString(), "user_id");
    EXPECT_EQ(lines[1].root()["name"].getString(), "admob_ttl");
    EXPECT_DOUBLE_EQ(lines[1].root()["parameters"]["init_full"].getDouble(), 1.25);
    EXPECT_EQ(lines[2].root()["parameters"]["error"].getInt(), 3);
    EXPECT_EQ(lines[3].root()["parameters"]["name"].getString(), "googleplay");
    EXPECT_EQ(lines[4].root()["kind"].getString(), "user_property");
    EXPECT_EQ(lines[5].root()["value"].getString(), "IAS JSON download error - HTTP error 404");
    EXPECT_EQ(lines[6].root()["kind"].getString(), "crash_key");
    EXPECT_EQ(lines[7].root()["kind"].getString(), "crash_exception");
    for (auto& l : lines) EXPECT_GT(l.root()["time"].getInt64(), 0);
}

TEST_F(AnalyticsTest, TextsThatAreNotUtf8DoNotBreakTheSink) {
    // The byte 0xff cannot occur in UTF-8. What matters is that the line still parses and keeps
    // its name; the parameter's value is not checked.
    PlatformServices::analytics().logEvent("ias_click", {{"x", std::string("bad \xff byte")}});
    auto lines = sinkLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].root()["name"].getString(), "ias_click");
}

TEST_F(AnalyticsTest, TheDependencyCheckAndInstallationIdArriveOnTheSdkThread) {
    ScriptedServiceSdk sdk;
    sdk.setDependencyResult(DependencyStatus::UnavailableOther, 5ms);
    sdk.setInstallationIdResult({TaskStatus::Completed, ""}, "install-1");
    std::vector<std::string> seen;
    std::thread::id where;
    sdk.checkAndFixDependencies([&](DependencyStatus s) {
        where = std::this_thread::get_id();
        MainThreadQueue::post([&, s] { seen.push_back(dependencyStatusName(s)); });
    });
    sdk.requestInstallationId([&](const TaskResult& r, const std::string& id) {
        MainThreadQueue::post([&, id] { seen.push_back("id " + id); });
    });
    // Waits out the 5 ms of the first request as well, so both results are posted before the
    // drain.
    sdk.callbackThread().waitIdle();
    MainThreadQueue::drain();
    // The id was asked for later but has no delay, so it is reported first.
    EXPECT_EQ(seen, (std::vector<std::string>{"id install-1", "UnavailableOther"}));
    EXPECT_EQ(where, sdk.callbackThread().threadId());
    sdk.setLogLevel(SdkLogLevel::Error);
    EXPECT_EQ(sdk.logLevel(), std::optional<SdkLogLevel>(SdkLogLevel::Error));
}
