/*
 * Turns analytics and crash calls into JSON lines in a sink file, and plays an SDK whose answers
 * are scripted. LocalAnalytics and LocalCrashReporter follow the same path: test their own enabled
 * flag, build a small object with a "kind" key, have it stamped and serialised, then hand the text
 * to a JsonLinesSink they may share. The scripted SDK keeps its answers under a mutex, copies them
 * when a request arrives and posts the continuation to its callback thread after the configured
 * delay.
 */
#include "engine/services/local_analytics.h"

#include <chrono>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/services/data_files.h"

namespace engine {

// The switch has no default case; a value outside the listed enumerators falls through to the
// final return and gets the same name as UnavailableOther.
const char* dependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    return "UnavailableOther";
}

namespace {

// This is wall-clock time, so a clock adjustment can make a later line carry an earlier time. File
// order, not "time", tells which line was written first.
int64_t unixMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The object is taken by value so it can be stamped here, and a top-level "time" key would be
// overwritten. The indent of -1 gives compact output, and line breaks inside strings are escaped,
// so the result meets writeLine's one-line rule.
std::string line(nlohmann::json object) {
    object["time"] = unixMillis();
    // Texts from feeds may hold invalid UTF-8; replace rather than throw.
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

JsonLinesSink::JsonLinesSink(std::string fileName) : fileName_(std::move(fileName)) {}

void JsonLinesSink::writeLine(const std::string& json) {
    // Held through the append, so threads sharing this sink write their lines one after another.
    std::lock_guard lock(mutex_);
    std::string error;
    // The line break is added here, not by callers. A failed append is only logged: the line is
    // dropped and the caller is not told.
    if (!DataFiles::append(fileName_, json + "\n", &error))
        Log::warning("Could not write to the analytics sink " + fileName_ + ": " + error);
}

LocalAnalytics::LocalAnalytics(std::shared_ptr<JsonLinesSink> sink) : sink_(std::move(sink)) {}

void LocalAnalytics::logEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
    if (!enabled_) return;
    // Starting from an explicit object makes an event without parameters write {} instead of null.
    nlohmann::json params = nlohmann::json::object();
    // The visit stores the value under its own JSON type rather than as text. With duplicate names
    // the last one wins.
    for (const auto& p : parameters) std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
    // Parameters sit in a nested object, so one named "time" or "kind" cannot clash with the
    // line's own keys. An event "start" without parameters becomes
    // {"kind":"event","name":"start","parameters":{},"time":...}.
    sink_->writeLine(line({{"kind", "event"}, {"name", name}, {"parameters", params}}));
}

void LocalAnalytics::setUserProperty(const std::string& name, const std::string& value) {
    if (!enabled_) return;
    sink_->writeLine(line({{"kind", "user_property"}, {"name", name}, {"value", value}}));
}

void LocalAnalytics::setUserId(const std::string& userId) {
    if (!enabled_) return;
    sink_->writeLine(line({{"kind", "user_id"}, {"value", userId}}));
}

// Affects later calls on this object only. The crash reporter has its own flag, so both must be
// switched off to silence a shared sink.
void LocalAnalytics::setCollectionEnabled(bool enabled) { enabled_ = enabled; }

LocalCrashReporter::LocalCrashReporter(std::shared_ptr<JsonLinesSink> sink) : sink_(std::move(sink)) {}

void LocalCrashReporter::log(const std::string& text) {
    if (!enabled_) return;
    sink_->writeLine(line({{"kind", "crash_log"}, {"value", text}}));
}

void LocalCrashReporter::recordException(const std::string& message) {
    if (!enabled_) return;
    sink_->writeLine(line({{"kind", "crash_exception"}, {"value", message}}));
}

void LocalCrashReporter::setCustomKey(const std::string& key, const std::string& value) {
    if (!enabled_) return;
    sink_->writeLine(line({{"kind", "crash_key"}, {"name", key}, {"value", value}}));
}

void LocalCrashReporter::setUserId(const std::string& userId) {
    if (!enabled_) return;
    sink_->writeLine(line({{"kind", "crash_user_id"}, {"value", userId}}));
}

void LocalCrashReporter::setCollectionEnabled(bool enabled) { enabled_ = enabled; }

ScriptedServiceSdk::ScriptedServiceSdk() = default;

// The level is only remembered for logLevel(), which answers an empty optional until the first
// call here.
void ScriptedServiceSdk::setLogLevel(SdkLogLevel level) {
    std::lock_guard lock(mutex_);
    logLevel_ = level;
}

std::optional<SdkLogLevel> ScriptedServiceSdk::logLevel() const {
    std::lock_guard lock(mutex_);
    return logLevel_;
}

void ScriptedServiceSdk::checkAndFixDependencies(std::function<void(DependencyStatus)> continuation) {
    DependencyStatus status;
    std::chrono::milliseconds delay;
    {
        // Status and delay are copied together under the lock, so a later setDependencyResult does
        // not alter a request already posted.
        std::lock_guard lock(mutex_);
        status = dependencyStatus_;
        delay = dependencyDelay_;
    }
    thread_.post([continuation = std::move(continuation), status] { if (continuation) continuation(status); }, delay);
}

void ScriptedServiceSdk::requestInstallationId(std::function<void(const TaskResult&, const std::string&)> continuation) {
    TaskResult result;
    std::string id;
    std::chrono::milliseconds delay;
    {
        std::lock_guard lock(mutex_);
        result = idResult_;
        id = installationId_;
        delay = idDelay_;
    }
    thread_.post(
        [continuation = std::move(continuation), result, id] {
            // The id is passed on only with a Completed result; with another status the
            // continuation gets an empty string, even if an id was scripted.
            if (continuation) continuation(result, result.status == TaskStatus::Completed ? id : std::string());
        },
        delay);
}

void ScriptedServiceSdk::setDependencyResult(DependencyStatus status, std::chrono::milliseconds delay) {
    std::lock_guard lock(mutex_);
    dependencyStatus_ = status;
    dependencyDelay_ = delay;
}

// Result, id and delay change under one lock, so a concurrent request sees either the old three or
// the new three, not a mix.
void ScriptedServiceSdk::setInstallationIdResult(TaskResult result, std::string id, std::chrono::milliseconds delay) {
    std::lock_guard lock(mutex_);
    idResult_ = std::move(result);
    installationId_ = std::move(id);
    idDelay_ = delay;
}

}  // namespace engine
