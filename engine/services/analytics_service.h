#pragma once
// The analytics, crash-report and push-messaging SDK's parts as the game sees
// them: the SDK application (dependency check, installation id), analytics
// (events, user properties, user id), crash reports (log lines, non-fatal
// exceptions, custom keys, user id). The continuations of the asynchronous
// calls arrive on a thread of the SDK's own.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

struct AnalyticsParameter {
    std::string name;
    std::variant<std::string, int64_t, double> value;
};

class AnalyticsService {
public:
    // Names the SDK predefines.
    static constexpr const char* kEventAppOpen = "app_open";
    static constexpr const char* kEventScreenView = "screen_view";
    static constexpr const char* kParameterScreenName = "screen_name";

    virtual ~AnalyticsService() = default;
    virtual void logEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) = 0;
    virtual void setUserProperty(const std::string& name, const std::string& value) = 0;
    virtual void setUserId(const std::string& userId) = 0;
    virtual void setCollectionEnabled(bool enabled) = 0;
};

class CrashReporter {
public:
    virtual ~CrashReporter() = default;
    virtual void log(const std::string& line) = 0;
    virtual void recordException(const std::string& message) = 0;
    virtual void setCustomKey(const std::string& key, const std::string& value) = 0;
    virtual void setUserId(const std::string& userId) = 0;
    virtual void setCollectionEnabled(bool enabled) = 0;
};

enum class DependencyStatus { Available, UnavailableDisabled, UnavailableInvalid, UnavailableMissing, UnavailablePermission, UnavailableUpdaterequired, UnavailableUpdating, UnavailableOther };

const char* dependencyStatusName(DependencyStatus status);

enum class SdkLogLevel { Verbose, Debug, Info, Warning, Error, Assert };

// Result of an asynchronous SDK task.
enum class TaskStatus { Completed, Faulted, Cancelled };

struct TaskResult {
    TaskStatus status = TaskStatus::Completed;
    std::string error;  // the failure's full text when Faulted
};

class ServiceSdk {
public:
    virtual ~ServiceSdk() = default;
    virtual void setLogLevel(SdkLogLevel level) = 0;
    // Continuation on the SDK's thread.
    virtual void checkAndFixDependencies(std::function<void(DependencyStatus)> continuation) = 0;
    // Continuation on the SDK's thread with the id, or the failure.
    virtual void requestInstallationId(std::function<void(const TaskResult& result, const std::string& id)> continuation) = 0;
};

}  // namespace engine
