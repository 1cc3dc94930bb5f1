#pragma once
// Stand-ins for the publisher SDKs that tests read back: every analytics
// event, user property, user id and crash-report line the game sends, in
// order, and an SDK whose dependency check answers when the test says.
//
//   citydrive_test::AnalyticsRecorder analytics;   // installs itself
//   ... FirebaseManager starts ...
//   analytics.finishDependencyCheck();   // the SDK's answer is posted
//   frame();                             // ready: app_open, topic, replay next frame
//   EXPECT_TRUE(analytics.hasEvent("screen_view", "screen_name", "garage"));

#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "engine/services/analytics_service.h"
#include "engine/services/local_analytics.h"
#include "engine/services/push_messaging.h"

namespace citydrive_test {

struct RecordedEvent {
    std::string name;
    std::vector<engine::AnalyticsParameter> parameters;
};

// What the stand-ins received, shared by the recorder and the installed services.
struct AnalyticsRecord {
    mutable std::mutex mutex;
    std::vector<RecordedEvent> events;
    std::vector<std::pair<std::string, std::string>> userProperties;
    std::vector<std::pair<std::string, std::string>> customKeys;
    std::vector<std::string> userIds;
    std::vector<std::string> crashLines;
    std::vector<std::string> exceptions;
};

class AnalyticsRecorder {
public:
    // Installs recording analytics and crash reports, an SDK on a manual
    // clock with the given dependency answer, and push messaging on a manual
    // clock, into PlatformServices (which owns them until its reset).
    explicit AnalyticsRecorder(engine::DependencyStatus status = engine::DependencyStatus::Available);

    // Runs the SDK's pending callbacks (the dependency check, the installation
    // id) on its thread and waits for them; their results reach the game at
    // the next frame's queue drain.
    void finishDependencyCheck();
    engine::ScriptedServiceSdk& sdk() { return *sdk_; }
    engine::ScriptedPushMessaging& messaging() { return *messaging_; }
    // Runs push messaging's pending callbacks (topic results, tokens).
    void finishMessaging();

    std::vector<RecordedEvent> events() const;
    std::vector<std::string> eventNames() const;
    std::vector<std::pair<std::string, std::string>> userProperties() const;
    std::vector<std::string> userIds() const;
    std::vector<std::string> crashLines() const;
    // An event of that name with that one text parameter.
    bool hasEvent(const std::string& name, const std::string& parameter, const std::string& value) const;
    size_t countEvents(const std::string& name) const;
    void clear();

private:
    std::shared_ptr<AnalyticsRecord> record_;
    engine::ScriptedServiceSdk* sdk_ = nullptr;
    engine::ScriptedPushMessaging* messaging_ = nullptr;
};

}  // namespace citydrive_test
