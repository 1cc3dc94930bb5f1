/*
 * Runs the scripted store portal and the scripted in-app review, which both answer on callback
 * threads of their own. A test sets the outcome, starts the call, waits for the callback thread to
 * go idle and, where the callback posted to MainThreadQueue, drains it before checking. Each test
 * builds its own service objects, so a scripted outcome does not carry over to another test.
 */
#include "services_fixture.h"

#include "engine/services/data_files.h"
#include "engine/services/in_app_review.h"
#include "engine/services/store_portal.h"

using namespace engine;
using namespace std::chrono_literals;

class StoreAndReviewTest : public ServicesTest {};

TEST_F(StoreAndReviewTest, ThePortalServiceSucceedsOrFailsOnItsOwnThread) {
    ScriptedStorePortal portal;
    std::vector<std::string> seen;
    std::thread::id where;
    auto onInit = [&](const PortalUserInfo& info) {
        where = std::this_thread::get_id();
        // The user id is copied into the posted lambda because the info reference need not outlive
        // the callback.
        MainThreadQueue::post([&, id = info.userId] { seen.push_back("initialised " + id); });
    };
    auto onFail = [&](const std::string& e) { MainThreadQueue::post([&, e] { seen.push_back("failed " + e); }); };
    portal.setSucceeds({"portal", "user-1", "token"});
    portal.initialize(onInit, onFail);
    // Waiting here lets the first call answer before the script is changed for the second.
    portal.callbackThread().waitIdle();
    portal.setFails("Initialization timed out", 5ms);
    portal.initialize(onInit, onFail);
    // The portal runs on real time here, so this wait also covers the 5 ms delay.
    portal.callbackThread().waitIdle();
    MainThreadQueue::drain();
    EXPECT_EQ(seen, (std::vector<std::string>{"initialised user-1", "failed Initialization timed out"}));
    EXPECT_EQ(where, portal.callbackThread().threadId());
    EXPECT_EQ(portal.initializeCalls(), 2);
}

TEST_F(StoreAndReviewTest, ThePortalConfigurationComesFromTheDataFolderOrTheScript) {
    ScriptedStorePortal portal;
    // The fixture starts with an empty data folder, so there is no configuration file to read yet.
    EXPECT_FALSE(portal.readConfiguration());
    EXPECT_NE(portal.configurationPath().find(ScriptedStorePortal::kConfigurationFileName), std::string::npos);
    ASSERT_TRUE(DataFiles::writeText(ScriptedStorePortal::kConfigurationFileName, R"({"udpStore":"SamsungGalaxyStore"})"));
    EXPECT_EQ(portal.readConfiguration().value_or(""), R"({"udpStore":"SamsungGalaxyStore"})");
    // An explicit nullopt means no configuration at all and hides the file written above, which is
    // different from never setting one.
    portal.setConfiguration(std::nullopt);
    EXPECT_FALSE(portal.readConfiguration());
    portal.setConfiguration(R"({"udpStore":"SHAREit"})");
    EXPECT_EQ(portal.readConfiguration().value_or(""), R"({"udpStore":"SHAREit"})");
}

TEST_F(StoreAndReviewTest, TheReviewFlowRequestsThenLaunchesWithScriptedErrors) {
    // Each case scripts one outcome per step and lists the texts expected. A failed request ends
    // the flow, so its list has a single entry.
    struct Case {
        ReviewErrorCode requestError, launchError;
        std::vector<std::string> expected;
    } cases[] = {
        {ReviewErrorCode::NoError, ReviewErrorCode::NoError, {"request NoError", "launch NoError"}},
        {ReviewErrorCode::PlayStoreNotFound, ReviewErrorCode::NoError, {"request PlayStoreNotFound"}},
        {ReviewErrorCode::NoError, ReviewErrorCode::ErrorLaunchingFlow, {"request NoError", "launch ErrorLaunchingFlow"}},
    };
    for (auto& c : cases) {
        ScriptedInAppReview review;
        review.setRequestResult(c.requestError, 2ms);
        review.setLaunchResult(c.launchError);
        std::vector<std::string> seen;
        std::shared_ptr<ReviewInfo> info;
        review.requestReviewFlow([&](std::shared_ptr<ReviewInfo> i, ReviewErrorCode e) {
            // The parameters are copied because the lambda runs later, in the drain. The locals
            // can be captured by reference because that drain happens within the same pass of the
            // loop.
            MainThreadQueue::post([&, i, e] {
                seen.push_back(std::string("request ") + reviewErrorName(e));
                info = i;
            });
        });
        review.callbackThread().waitIdle();
        MainThreadQueue::drain();
        // A failed request leaves this null, so the launch step is skipped and only the request
        // text is recorded.
        if (info) {
            review.launchReviewFlow(info, [&](ReviewErrorCode e) {
                MainThreadQueue::post([&, e] { seen.push_back(std::string("launch ") + reviewErrorName(e)); });
            });
            review.callbackThread().waitIdle();
            MainThreadQueue::drain();
        }
        EXPECT_EQ(seen, c.expected);
    }
}

TEST_F(StoreAndReviewTest, ReviewInformationIsGoodForOneLaunch) {
    ScriptedInAppReview review;
    std::shared_ptr<ReviewInfo> info;
    // This callback writes straight from the service thread, so the test reads `info` only after
    // waitIdle().
    review.requestReviewFlow([&](std::shared_ptr<ReviewInfo> i, ReviewErrorCode) { info = i; });
    review.callbackThread().waitIdle();
    ASSERT_TRUE(info);
    std::vector<ReviewErrorCode> results;
    // The first launch uses the information up. The second launch with the same pointer and the
    // one with a null pointer both report InvalidReviewInfo.
    for (auto launchWith : {info, info, std::shared_ptr<ReviewInfo>()})
        review.launchReviewFlow(launchWith, [&](ReviewErrorCode e) { results.push_back(e); });
    review.callbackThread().waitIdle();
    EXPECT_EQ(results, (std::vector<ReviewErrorCode>{ReviewErrorCode::NoError, ReviewErrorCode::InvalidReviewInfo,
                                                     ReviewErrorCode::InvalidReviewInfo}));
    // Refused launches are counted as well.
    EXPECT_EQ(review.launchCalls(), 3);
}
