// The analytics wrapper and the service start-up: the name rule, value
// types, parking before the SDK is ready, reserved names, the user id and
// the push topic.

#include "engine/core/preferences.h"
#include "services/firebase_analytics_manager.h"
#include "services/firebase_manager.h"
#include "tests/services/game_services_fixture.h"

using FAM = FirebaseAnalyticsManager;

namespace {

class AnalyticsTest : public GameServicesTest {
protected:
    FirebaseManager* manager = nullptr;

    // The service manager on its own; the SDK answers when finish() is called.
    void createManager(bool debugMode = false) {
        engine::GameObject* object = engine::GameObject::create("_Managers");
        manager = object->addComponent<FirebaseManager>();
        manager->debugMode = debugMode;
        frame();  // start: the dependency check begins
    }
    void becomeReady() {
        analytics().finishDependencyCheck();
        frame();  // the ready event: user id, app_open, topic
    }
    const citydrive_test::RecordedEvent* last() const {
        static citydrive_test::RecordedEvent e;
        auto all = const_cast<AnalyticsTest*>(this)->analytics().events();
        if (all.empty()) return nullptr;
        e = all.back();
        return &e;
    }
};

template <class T>
bool holds(const engine::AnalyticsParameter& p, T value) {
    return std::holds_alternative<T>(p.value) && std::get<T>(p.value) == value;
}

}  // namespace

TEST_F(AnalyticsTest, NamesAreNormalisedAndValuesKeepTheirTypes) {
    createManager();
    becomeReady();
    frame();
    analytics().clear();

    FAM::LogEvent("Level Start", "Car (Blue).Top", "Police Car");
    EXPECT_TRUE(analytics().hasEvent("level_start", "car__blue__top", "police_car"));

    FAM::LogEvent(std::string(45, 'E'));
    ASSERT_TRUE(last());
    EXPECT_EQ(last()->name, std::string(40, 'e'));

    FAM::SetUserProperty("Fav Car", std::string(50, 'v'));
    ASSERT_FALSE(analytics().userProperties().empty());
    EXPECT_EQ(analytics().userProperties().back(), std::make_pair(std::string("fav_car"), std::string(36, 'v')));

    struct Typed {
        const char* name;
        std::function<void()> call;
        std::function<bool(const engine::AnalyticsParameter&)> check;
    } typed[] = {
        {"int 0", [] { FAM::LogEvent("ev", "n", 0); }, [](auto& p) { return holds<int64_t>(p, 0); }},
        {"int -3", [] { FAM::LogEvent("ev", "n", -3); }, [](auto& p) { return holds<int64_t>(p, -3); }},
        {"int64", [] { FAM::LogEvent("ev", "n", int64_t(1) << 40); }, [](auto& p) { return holds<int64_t>(p, int64_t(1) << 40); }},
        {"float 1.5", [] { FAM::LogEvent("ev", "n", 1.5f); }, [](auto& p) { return holds<double>(p, 1.5); }},
    };
    for (const Typed& t : typed) {
        analytics().clear();
        t.call();
        ASSERT_EQ(analytics().events().size(), 1u) << t.name;
        ASSERT_EQ(analytics().events()[0].parameters.size(), 1u) << t.name;
        EXPECT_TRUE(t.check(analytics().events()[0].parameters[0])) << t.name;
    }

    // Empty texts send nothing; a label may not be empty for any value type.
    analytics().clear();
    FAM::LogEvent("ev", "", "value");
    FAM::LogEvent("ev", "label", "");
    FAM::LogEvent("ev", "", 4);
    FAM::LogEvent("");
    FAM::LogScreen("");
    FAM::SetUserProperty("name", "");
    EXPECT_TRUE(analytics().events().empty());
    EXPECT_TRUE(analytics().userProperties().empty());

    FAM::LogScreen("Garage");
    EXPECT_TRUE(analytics().hasEvent("screen_view", "screen_name", "garage"));

    // The obsolete two-part form: one error line, nothing sent.
    analytics().clear();
    log().clear();
    FAM::LogEvent("vehicle", "bike_1");
    FAM::LogEvent("vehicle", 3);
    EXPECT_TRUE(analytics().events().empty());
    EXPECT_EQ(log().count("is obsolete"), 2u);
}

TEST_F(AnalyticsTest, CutsNeverSplitACharacter) {
    // 41 two-byte letters: 40 stay, whole. Upper case is lowered first.
    std::string accented;
    for (int i = 0; i < 41; ++i) accented += "\xC3\x89";  // É
    std::string expected;
    for (int i = 0; i < 40; ++i) expected += "\xC3\xA9";  // é
    EXPECT_EQ(FAM::Normalise(accented, NameKind::EventName), expected);
    // A character beyond the BMP counts two units: 23 + one of them is 25 > 24.
    const std::string emoji = "\xF0\x9F\x9A\x97";  // 🚗
    EXPECT_EQ(FAM::Normalise(std::string(23, 'a') + emoji, NameKind::UserPropertyName), std::string(23, 'a'));
    EXPECT_EQ(FAM::Normalise(std::string(22, 'a') + emoji, NameKind::UserPropertyName), std::string(22, 'a') + emoji);
    // Idempotent, also on broken UTF-8.
    for (const std::string& s : {std::string("Car (Blue).Top"), std::string("\xFF\xC3(x"), accented})
        EXPECT_EQ(FAM::Normalise(FAM::Normalise(s, NameKind::EventName), NameKind::EventName),
                  FAM::Normalise(s, NameKind::EventName));
}

TEST_F(AnalyticsTest, ReservedNamesAreRefusedInDebugModeOnly) {
    for (bool debug : {true, false}) {
        restart();
        createManager(debug);
        becomeReady();
        frame();
        analytics().clear();
        log().clear();
        FAM::LogEvent("Session Start");
        EXPECT_EQ(analytics().countEvents("session_start"), debug ? 0u : 1u) << debug;
        EXPECT_EQ(log().contains("session_start is reserved for internal use and cannot be used as an event name!"),
                  debug)
            << debug;
    }
}

TEST_F(AnalyticsTest, CallsBeforeReadyAreSentAfterAppOpenInOrderOneFrameLater) {
    createManager(true);
    FAM::LogEvent("first");
    FAM::LogEvent("Session Start");  // refused when sent, not when parked
    FAM::LogEvent("second", "n", 2);
    FAM::LogEvent("", "n", "v");     // dropped at once, never parked
    EXPECT_EQ(FirebaseManager::parkedCallCount(), 3u);
    EXPECT_TRUE(analytics().events().empty());

    becomeReady();
    // The ready frame: the user id and app_open; the topic subscription goes out.
    EXPECT_EQ(analytics().eventNames(), std::vector<std::string>{"app_open"});
    ASSERT_EQ(analytics().userIds().size(), 1u);
    EXPECT_EQ(analytics().userIds()[0], manager->persistantUserId());
    frame();
    EXPECT_EQ(analytics().eventNames(), (std::vector<std::string>{"app_open", "first", "second"}));
    EXPECT_TRUE(log().contains("session_start is reserved"));
    EXPECT_EQ(FirebaseManager::parkedCallCount(), 0u);
}

TEST_F(AnalyticsTest, ParkedCallsAreCappedWhenTheSdkNeverGetsReady) {
    analytics().sdk().setDependencyResult(engine::DependencyStatus::UnavailableMissing, std::chrono::seconds(1));
    createManager();
    int done = 0;
    FirebaseManager::OnFirebaseInitialisationDone.subscribe([&] { ++done; });
    analytics().finishDependencyCheck();
    frame();
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(log().contains("UnavailableMissing"));
    for (int i = 0; i < 1005; ++i) FAM::LogEvent("event", "i", i);
    frames(3);
    EXPECT_EQ(FirebaseManager::parkedCallCount(), FirebaseManager::kMaxParkedCalls);
    EXPECT_EQ(log().count("the oldest are dropped"), 1u);
    // Nothing sent, no user id, no topic.
    EXPECT_TRUE(analytics().events().empty());
    EXPECT_TRUE(analytics().userIds().empty());
    analytics().finishMessaging();
    EXPECT_TRUE(analytics().messaging().subscribedTopics().empty());
}

TEST_F(AnalyticsTest, TheUserIdIsMadeOnceSavedAtOnceAndReplacedWhenNotAGuid) {
    createManager();
    const std::string first = manager->persistantUserId();
    EXPECT_TRUE(FirebaseManager::isGuid(first));
    EXPECT_TRUE(manager->isFirstSession());

    // Saved at once: a run that ends without a save still finds it.
    engine::PlayerPrefs::resetForTests();
    engine::PlayerPrefs::open(dataDir() / "prefs.sqlite");
    EXPECT_EQ(engine::PlayerPrefs::getString("firebase_user_id"), first);

    restart();
    createManager();
    EXPECT_EQ(manager->persistantUserId(), first);
    EXPECT_FALSE(manager->isFirstSession());

    restart();
    engine::PlayerPrefs::setString("firebase_user_id", "not-a-guid");
    createManager();
    EXPECT_NE(manager->persistantUserId(), "not-a-guid");
    EXPECT_TRUE(FirebaseManager::isGuid(manager->persistantUserId()));
    EXPECT_TRUE(log().contains("not a GUID"));
    // Two ids made in a row differ (the system's random source, not the seeded one).
    EXPECT_NE(FirebaseManager::newGuid(), FirebaseManager::newGuid());
}

TEST_F(AnalyticsTest, PushTopicAndTokens) {
    createManager();
    EXPECT_EQ(engine::PlayerPrefs::getInt("firebase_messaging_state_main"), 1);
    // A token before the SDK is ready: kept at once, its event parked.
    analytics().messaging().deliverToken("token-1");
    analytics().finishMessaging();
    frame();
    EXPECT_EQ(manager->messagingManager()->registrationToken(), "token-1");
    EXPECT_TRUE(log().contains("Received messaging token!"));
    EXPECT_FALSE(log().contains("token-1"));
    EXPECT_TRUE(analytics().events().empty());

    becomeReady();
    analytics().finishMessaging();
    frame();
    EXPECT_EQ(analytics().messaging().subscribedTopics(), std::set<std::string>{"REMOTE_CONFIG"});
    EXPECT_EQ(engine::PlayerPrefs::getInt("firebase_messaging_state_REMOTE_CONFIG"), 1);
    EXPECT_TRUE(FirebaseMessagingManager::IsSubscribed("REMOTE_CONFIG"));
    EXPECT_TRUE(FirebaseMessagingManager::IsSubscribed("NEVER_TOUCHED"));
    frame();
    EXPECT_EQ(analytics().countEvents("messaging_token"), 1u);

    analytics().messaging().deliverMessage({"News Sender", "id", {}});
    analytics().finishMessaging();
    frame();
    EXPECT_TRUE(analytics().hasEvent("messaging_message", "error", "news_sender"));

    // A failed subscription: the lines and the failure event; the stored state stays.
    std::string reason;
    FirebaseMessagingManager::OnSubscribeActionFailed.subscribe([&](const std::string& r) { reason = r; });
    analytics().messaging().scriptTopic("OFFERS", {engine::TaskStatus::Faulted, "quota"});
    FirebaseMessagingManager::Subscribe("OFFERS");
    analytics().finishMessaging();
    frame();
    EXPECT_EQ(reason, "Failed with error: quota");
    EXPECT_TRUE(log().contains("Subscribe notifications failed! Error: quota"));
    EXPECT_FALSE(engine::PlayerPrefs::hasKey("firebase_messaging_state_OFFERS"));
}
