#pragma once
// The publisher's native device plugin (installed apps, display density,
// toasts, vibration, notch and safe area, memory figures, local
// notifications). There is none on the desktop: the base class is the absent
// plugin, whose every query answers nullopt and whose every call answers
// false ("not made"), so the caller takes its documented fallback. Main
// thread only. ScriptedNativePlugin plays a present plugin in tests.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct PluginRect {
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool operator==(const PluginRect&) const = default;
};

class NativePlugin {
public:
    virtual ~NativePlugin() = default;
    virtual bool available() const { return false; }

    // Names of matching installed packages, each followed by a comma.
    virtual std::optional<std::string> getPackageList(const std::string& searchString) { return std::nullopt; }
    virtual std::optional<int> getDensity() { return std::nullopt; }
    virtual std::optional<float> getXDpi() { return std::nullopt; }
    virtual std::optional<float> getYDpi() { return std::nullopt; }
    virtual bool showToast(const std::string& text, int duration) { return false; }
    virtual bool hideToast() { return false; }
    virtual bool doHapticFeedback(int type) { return false; }
    virtual bool vibrate(int64_t durationMs, int amplitude) { return false; }
    virtual bool stopVibration() { return false; }
    virtual std::optional<int64_t> getInstallTimestamp() { return std::nullopt; }
    virtual std::optional<int64_t> getMillisecondsSinceBoot() { return std::nullopt; }
    virtual std::optional<bool> hasNotchCutout() { return std::nullopt; }
    // The plugin's raw answer (the caller checks it has exactly four numbers).
    virtual std::optional<std::vector<int>> getSafeZone(bool alsoAvoidNavigationArea) { return std::nullopt; }
    virtual bool openSettingsApp() { return false; }
    virtual std::optional<std::string> getSelfPackageName() { return std::nullopt; }
    virtual std::optional<int64_t> getAvailableMemory() { return std::nullopt; }
    virtual std::optional<int64_t> getUsedMemory() { return std::nullopt; }
    virtual std::optional<int64_t> getTotalMemory() { return std::nullopt; }
    virtual std::optional<int64_t> getMaxMemory() { return std::nullopt; }
    virtual std::optional<int64_t> getFreeMemory() { return std::nullopt; }
    virtual bool createNotificationGroup(const std::string& groupId, const std::string& groupName) { return false; }
    virtual bool createNotificationChannel(const std::string& channelId, const std::string& groupId,
                                           const std::string& channelName, const std::string& channelDescription,
                                           bool showOnStatusBar, bool playSound, bool showHeadsUp) {
        return false;
    }
    virtual bool sendNotification(int notificationId, const std::string& channelId, const std::string& title,
                                  const std::string& body, int sendAfterSeconds, const std::string& smallIconName,
                                  const std::string& largeIconName, bool dismissAfterTapped) {
        return false;
    }
    virtual bool cancelNotification(int notificationId) { return false; }
    virtual std::optional<std::string> getLaunchIntentExtras() { return std::nullopt; }
};

// The arithmetic the bridge's callers share.
struct NativePluginMath {
    // Banker's rounding, as the platform's own rounding does: 127.5 -> 128, 126.5 -> 126.
    static int64_t roundHalfToEven(double value);
    // Strength 0..1 to the plugin's amplitude, rounded half to even and clamped to 1..255.
    static int vibrationAmplitude(float strength);
    // Milliseconds truncated to a whole number.
    static int64_t vibrationDuration(float milliseconds);
    // A rectangle from an answer of exactly four numbers that are not all zero.
    static std::optional<PluginRect> safeAreaFromAnswer(const std::optional<std::vector<int>>& answer);
};

// A present plugin with scripted answers; records every call it receives.
class ScriptedNativePlugin : public NativePlugin {
public:
    bool available() const override { return true; }

    std::optional<std::string> packageList;
    std::optional<int> density;
    std::optional<float> xDpi, yDpi;
    std::optional<int64_t> installTimestamp, millisecondsSinceBoot;
    std::optional<bool> notchCutout;
    std::optional<std::vector<int>> safeZone;
    std::optional<std::string> selfPackageName;
    std::optional<int64_t> availableMemory, usedMemory, totalMemory, maxMemory, freeMemory;
    std::optional<std::string> launchIntentExtras;
    // Calls in order, e.g. "vibrate(500,128)".
    std::vector<std::string> calls;

    std::optional<std::string> getPackageList(const std::string& searchString) override;
    std::optional<int> getDensity() override;
    std::optional<float> getXDpi() override;
    std::optional<float> getYDpi() override;
    bool showToast(const std::string& text, int duration) override;
    bool hideToast() override;
    bool doHapticFeedback(int type) override;
    bool vibrate(int64_t durationMs, int amplitude) override;
    bool stopVibration() override;
    std::optional<int64_t> getInstallTimestamp() override;
    std::optional<int64_t> getMillisecondsSinceBoot() override;
    std::optional<bool> hasNotchCutout() override;
    std::optional<std::vector<int>> getSafeZone(bool alsoAvoidNavigationArea) override;
    bool openSettingsApp() override;
    std::optional<std::string> getSelfPackageName() override;
    std::optional<int64_t> getAvailableMemory() override;
    std::optional<int64_t> getUsedMemory() override;
    std::optional<int64_t> getTotalMemory() override;
    std::optional<int64_t> getMaxMemory() override;
    std::optional<int64_t> getFreeMemory() override;
    bool createNotificationGroup(const std::string& groupId, const std::string& groupName) override;
    bool createNotificationChannel(const std::string& channelId, const std::string& groupId,
                                   const std::string& channelName, const std::string& channelDescription,
                                   bool showOnStatusBar, bool playSound, bool showHeadsUp) override;
    bool sendNotification(int notificationId, const std::string& channelId, const std::string& title,
                          const std::string& body, int sendAfterSeconds, const std::string& smallIconName,
                          const std::string& largeIconName, bool dismissAfterTapped) override;
    bool cancelNotification(int notificationId) override;
    std::optional<std::string> getLaunchIntentExtras() override;
};

}  // namespace engine
