#pragma once
// FirebaseAnalyticsManager: the one door to the analytics and crash-report
// SDK (PlatformServices::analytics() and crashReports()). Every name and text
// value is normalised by one rule (blanks, ".", "(" and ")" to "_", lower
// case, cut to the SDK's length for its kind); calls made before the SDK is
// ready are parked in FirebaseManager's queue and replayed in order one frame
// after it is; in debug mode the SDK's own reserved names are refused.
//
// The logging operations are class-wide so callers need no reference; the
// component (added by FirebaseManager) only hears the ready event, then sets
// the user id and sends the app-open event. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/component.h"
#include "engine/services/analytics_service.h"

// The kind of a text sent to the SDK, which fixes its cut length.
enum class NameKind {
    EventName = 0,            // 40
    EventParameterName = 1,   // 40
    EventParameterValue = 2,  // 100
    UserPropertyName = 3,     // 24
    UserPropertyValue = 4,    // 36
};

class FirebaseAnalyticsManager : public engine::ComponentOf<FirebaseAnalyticsManager> {
public:
    // An event without parameters.
    static void LogEvent(const std::string& eventName);
    // Obsolete: an event needs a category, a name and a value. Writes one
    // error line and sends, stores and parks nothing.
    static void LogEvent(const std::string& eventCategory, const std::string& eventValue);
    static void LogEvent(const std::string& eventCategory, int eventValue);
    static void LogEvent(const std::string& eventCategory, int64_t eventValue);
    static void LogEvent(const std::string& eventCategory, float eventValue);
    // An event with the given parameters, passed unchanged.
    static void LogEvent(const std::string& eventCategory, const std::vector<engine::AnalyticsParameter>& eventParameters);
    // The event named by the category with one parameter, named by the label,
    // holding the value. A text value must not be empty after normalisation.
    static void LogEvent(const std::string& eventCategory, const std::string& eventLabel, const std::string& eventValue);
    static void LogEvent(const std::string& eventCategory, const std::string& eventLabel, int32_t eventValue);
    static void LogEvent(const std::string& eventCategory, const std::string& eventLabel, int64_t eventValue);
    static void LogEvent(const std::string& eventCategory, const std::string& eventLabel, float eventValue);
    static void LogEvent(const std::string& eventCategory, const std::string& eventLabel, const char* eventValue) {
        LogEvent(eventCategory, eventLabel, std::string(eventValue ? eventValue : ""));
    }
    // The SDK's screen-view event; nothing for an empty name.
    static void LogScreen(const std::string& screenName);
    // One line in the crash-report log, unchanged.
    static void LogError(const std::string& errorMessage);
    // A non-fatal exception for the crash report.
    static void LogException(const std::string& exceptionMessage);
    // The analytics user property, then a crash-report key of the same name and value.
    static void SetUserProperty(const std::string& propertyName, const std::string& propertyValue);
    static void SetAnalyticsEnabled(bool wantEnabled);
    static void SetCrashlyticsEnabled(bool wantEnabled);

    // The name rule. Idempotent, so a replayed call sends the same texts. The
    // cut counts 16-bit code units, as the SDK does, and never splits a character.
    static std::string Normalise(std::string_view text, NameKind kind);
    static size_t CutLength(NameKind kind);
    // In debug mode, one of the SDK's reserved names (with the error line).
    static bool IsReserved(const std::string& name);

    void awake() override;
    void onDestroy() override;

    static void resetStatics();

private:
    void FirebaseInitialised();
    static void SetUserId(const std::string& userId);
    // True when the SDK is ready; otherwise parks `action` and answers false.
    static bool IsFirebaseInitialised(std::function<void()> action);

    int readyToken_ = 0;
};
