/*
 * Collects what the game sends to analytics and crash reporting in one mutex-guarded record that
 * the installed services and the recorder share, so a test can read it back as copies. The
 * constructor hands its services to PlatformServices and keeps raw pointers to the scripted SDK
 * and push messaging. Those pointers hold until PlatformServices is reset, while the record lives
 * on with the recorder. Answers wait on manual clocks, so the test steps the SDK's clock before it
 * expects the dependency result.
 */
#include "tests/support/service_doubles.h"

#include <algorithm>

#include "engine/services/platform_services.h"

namespace citydrive_test {

namespace {

// Used both to schedule the dependency answer and to step the clock in finishDependencyCheck. A
// step shorter than the delay would leave the answer pending.
constexpr std::chrono::milliseconds kAnswerDelay{1000};

class RecordingAnalytics : public engine::AnalyticsService {
public:
    explicit RecordingAnalytics(std::shared_ptr<AnalyticsRecord> r) : r_(std::move(r)) {}
    void logEvent(const std::string& name, const std::vector<engine::AnalyticsParameter>& parameters) override {
        // Writers and readers take the same mutex, so an event sent from another thread cannot
        // change the list while a test copies it.
        std::lock_guard lock(r_->mutex);
        r_->events.push_back({name, parameters});
    }
    void setUserProperty(const std::string& name, const std::string& value) override {
        std::lock_guard lock(r_->mutex);
        r_->userProperties.emplace_back(name, value);
    }
    void setUserId(const std::string& userId) override {
        std::lock_guard lock(r_->mutex);
        r_->userIds.push_back(userId);
    }
    // Ignored, so events are recorded whether collection is on or off.
    void setCollectionEnabled(bool) override {}

private:
    std::shared_ptr<AnalyticsRecord> r_;
};

class RecordingCrashReporter : public engine::CrashReporter {
public:
    explicit RecordingCrashReporter(std::shared_ptr<AnalyticsRecord> r) : r_(std::move(r)) {}
    void log(const std::string& line) override {
        std::lock_guard lock(r_->mutex);
        r_->crashLines.push_back(line);
    }
    void recordException(const std::string& message) override {
        std::lock_guard lock(r_->mutex);
        r_->exceptions.push_back(message);
    }
    void setCustomKey(const std::string& key, const std::string& value) override {
        std::lock_guard lock(r_->mutex);
        r_->customKeys.emplace_back(key, value);
    }
    // Dropped, so the record's userIds hold just the ids given to analytics.
    void setUserId(const std::string&) override {}
    void setCollectionEnabled(bool) override {}

private:
    std::shared_ptr<AnalyticsRecord> r_;
};

}  // namespace

AnalyticsRecorder::AnalyticsRecorder(engine::DependencyStatus status) : record_(std::make_shared<AnalyticsRecord>()) {
    engine::PlatformServices::setAnalytics(std::make_unique<RecordingAnalytics>(record_));
    engine::PlatformServices::setCrashReports(std::make_unique<RecordingCrashReporter>(record_));
    auto sdk = std::make_unique<engine::ScriptedServiceSdk>();
    sdk->callbackThread().setManualClock(true);
    // Due a second into the manual clock: nothing answers until the test says.
    sdk->setDependencyResult(status, kAnswerDelay);
    // Taken before the move below, which leaves the local unique_ptr empty.
    sdk_ = sdk.get();
    engine::PlatformServices::setServiceSdk(std::move(sdk));
    auto messaging = std::make_unique<engine::ScriptedPushMessaging>();
    messaging->callbackThread().setManualClock(true);
    messaging_ = messaging.get();
    engine::PlatformServices::setPushMessaging(std::move(messaging));
}

void AnalyticsRecorder::finishDependencyCheck() {
    // The step makes the scheduled answer due; the wait then blocks until the callback thread has
    // worked it off, so the caller does not race it.
    sdk_->callbackThread().advance(kAnswerDelay);
    sdk_->callbackThread().waitIdle();
}
// No clock step here, unlike finishDependencyCheck: a result scheduled with a delay needs the test
// to advance messaging's clock first.
void AnalyticsRecorder::finishMessaging() { messaging_->callbackThread().waitIdle(); }

std::vector<RecordedEvent> AnalyticsRecorder::events() const {
    std::lock_guard lock(record_->mutex);
    return record_->events;
}

std::vector<std::string> AnalyticsRecorder::eventNames() const {
    std::vector<std::string> names;
    // Walks the copy that events() returns, so the lock is already released while the names are
    // gathered.
    for (const RecordedEvent& e : events()) names.push_back(e.name);
    return names;
}

std::vector<std::pair<std::string, std::string>> AnalyticsRecorder::userProperties() const {
    std::lock_guard lock(record_->mutex);
    return record_->userProperties;
}

std::vector<std::string> AnalyticsRecorder::userIds() const {
    std::lock_guard lock(record_->mutex);
    return record_->userIds;
}

std::vector<std::string> AnalyticsRecorder::crashLines() const {
    std::lock_guard lock(record_->mutex);
    return record_->crashLines;
}

bool AnalyticsRecorder::hasEvent(const std::string& name, const std::string& parameter, const std::string& value) const {
    // The event must carry exactly one parameter, and it must be text: a number 5 does not match
    // "5", and an event with a second parameter does not match at all.
    for (const RecordedEvent& e : events())
        if (e.name == name && e.parameters.size() == 1 && e.parameters[0].name == parameter &&
            std::holds_alternative<std::string>(e.parameters[0].value) &&
            std::get<std::string>(e.parameters[0].value) == value)
            return true;
    return false;
}

size_t AnalyticsRecorder::countEvents(const std::string& name) const {
    auto all = events();
    return size_t(std::count_if(all.begin(), all.end(), [&](const RecordedEvent& e) { return e.name == name; }));
}

void AnalyticsRecorder::clear() {
    // One lock covers all six lists, so no sender can slip an entry in between them. The SDK and
    // messaging clocks stay where they are.
    std::lock_guard lock(record_->mutex);
    record_->events.clear();
    record_->userProperties.clear();
    record_->customKeys.clear();
    record_->userIds.clear();
    record_->crashLines.clear();
    record_->exceptions.clear();
}

}  // namespace citydrive_test
