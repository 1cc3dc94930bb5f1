#pragma once
// Stand-ins of the analytics SDK: events, user properties, user ids, crash
// report lines and exceptions are written as JSON lines to a sink file in the
// data folder ("analytics_events.jsonl" by default), one object per line with
// a "kind" key. Collection switched off drops the calls. The SDK application
// stand-in reports its dependency check and installation id on its own thread,
// scriptable for tests (status, delay).

#include <chrono>
#include <memory>
#include <mutex>

#include "engine/services/analytics_service.h"
#include "engine/services/sdk_callback_thread.h"

namespace engine {

class JsonLinesSink {
public:
    static constexpr const char* kDefaultFileName = "analytics_events.jsonl";

    explicit JsonLinesSink(std::string fileName = kDefaultFileName);
    const std::string& fileName() const { return fileName_; }
    // `json` must be one JSON object without line breaks.
    void writeLine(const std::string& json);

private:
    std::mutex mutex_;
    std::string fileName_;
};

class LocalAnalytics : public AnalyticsService {
public:
    explicit LocalAnalytics(std::shared_ptr<JsonLinesSink> sink);
    void logEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) override;
    void setUserProperty(const std::string& name, const std::string& value) override;
    void setUserId(const std::string& userId) override;
    void setCollectionEnabled(bool enabled) override;

private:
    std::shared_ptr<JsonLinesSink> sink_;
    std::atomic<bool> enabled_{true};
};

class LocalCrashReporter : public CrashReporter {
public:
    explicit LocalCrashReporter(std::shared_ptr<JsonLinesSink> sink);
    void log(const std::string& line) override;
    void recordException(const std::string& message) override;
    void setCustomKey(const std::string& key, const std::string& value) override;
    void setUserId(const std::string& userId) override;
    void setCollectionEnabled(bool enabled) override;

private:
    std::shared_ptr<JsonLinesSink> sink_;
    std::atomic<bool> enabled_{true};
};

class ScriptedServiceSdk : public ServiceSdk {
public:
    ScriptedServiceSdk();
    void setLogLevel(SdkLogLevel level) override;
    void checkAndFixDependencies(std::function<void(DependencyStatus)> continuation) override;
    void requestInstallationId(std::function<void(const TaskResult&, const std::string&)> continuation) override;

    SdkCallbackThread& callbackThread() { return thread_; }
    void setDependencyResult(DependencyStatus status, std::chrono::milliseconds delay = {});
    void setInstallationIdResult(TaskResult result, std::string id, std::chrono::milliseconds delay = {});
    std::optional<SdkLogLevel> logLevel() const;

private:
    mutable std::mutex mutex_;
    DependencyStatus dependencyStatus_ = DependencyStatus::Available;
    std::chrono::milliseconds dependencyDelay_{0};
    TaskResult idResult_;
    std::string installationId_ = "local-installation";
    std::chrono::milliseconds idDelay_{0};
    std::optional<SdkLogLevel> logLevel_;
    SdkCallbackThread thread_{"service-sdk"};
};

}  // namespace engine
