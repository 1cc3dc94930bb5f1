/*
 * Converts values for the device plugin and its answers, and plays a present plugin for tests. The
 * arithmetic functions are stateless and deal with non-finite or out-of-range input before
 * converting to integers. The scripted plugin's methods first append a text form of the call to
 * one shared list, then return the matching public field or true. Tests set those fields
 * beforehand and compare the list afterwards, so the exact text format matters.
 */
#include "engine/services/native_plugin.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Splits the value into its floor and a remainder in 0..1, which works for negatives too: -2.5 has
// floor -3 and remainder 0.5, and since -3 is odd it goes up to -2; -1.5 has floor -2, which is
// even and stays.
int64_t NativePluginMath::roundHalfToEven(double value) {
    // NaN and both infinities give 0; they have no integer value and converting them would be
    // undefined behaviour.
    if (!std::isfinite(value)) return 0;
    // The bound lies below the int64_t maximum of about 9.22e18, so the final conversion fits.
    value = std::clamp(value, -9.0e18, 9.0e18);
    double whole = std::floor(value);
    double diff = value - whole;
    // fmod keeps the sign of its first operand, so an odd negative gives -1; hence the test
    // against 0 and not against 1.
    if (diff > 0.5 || (diff == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
    return int64_t(whole);
}

// For example 0.5 gives 127.5 and then 128, 0 gives 0 and is raised to 1, and 2 gives 510 and is
// cut to 255. Positive infinity answers 1, not 255, because non-finite input leaves first.
int NativePluginMath::vibrationAmplitude(float strength) {
    if (!std::isfinite(strength)) return 1;
    // Widening to double before multiplying keeps a very large finite float from overflowing to
    // infinity.
    double scaled = std::clamp(double(strength) * 255.0, -1e9, 1e9);
    return int(std::clamp<int64_t>(roundHalfToEven(scaled), 1, 255));
}

// Truncation is toward zero, so 499.9 gives 499 and -1.5 gives -1. Negative durations pass
// through, and non-finite ones become 0.
int64_t NativePluginMath::vibrationDuration(float milliseconds) {
    if (!std::isfinite(milliseconds)) return 0;
    return int64_t(std::clamp(double(milliseconds), -9.2e18, 9.2e18));
}

// The four numbers are read in the order minX, minY, maxX, maxY: {0, 80, 1080, 1920} gives minY 80
// and maxY 1920. Whether each minimum lies below its maximum is not checked here.
std::optional<PluginRect> NativePluginMath::safeAreaFromAnswer(const std::optional<std::vector<int>>& answer) {
    if (!answer || answer->size() != 4) return std::nullopt;
    PluginRect r{(*answer)[0], (*answer)[1], (*answer)[2], (*answer)[3]};
    // A default PluginRect is all zeros, so an all-zero answer counts as no safe area, like a
    // missing one.
    if (r == PluginRect{}) return std::nullopt;
    return r;
}

namespace {
// Quotes inside the text are not escaped, so they appear unchanged in the recorded call.
std::string q(const std::string& s) { return "\"" + s + "\""; }
std::string b(bool v) { return v ? "true" : "false"; }
}  // namespace

// The call is recorded even when no answer is scripted; an unset field then returns nullopt, just
// as the absent plugin would.
std::optional<std::string> ScriptedNativePlugin::getPackageList(const std::string& searchString) {
    calls.push_back("getPackageList(" + q(searchString) + ")");
    return packageList;
}
std::optional<int> ScriptedNativePlugin::getDensity() {
    calls.push_back("getDensity()");
    return density;
}
std::optional<float> ScriptedNativePlugin::getXDpi() {
    calls.push_back("getXDpi()");
    return xDpi;
}
std::optional<float> ScriptedNativePlugin::getYDpi() {
    calls.push_back("getYDpi()");
    return yDpi;
}
// Answering true means "made", which keeps callers off their fallback. Texts are quoted and
// numbers bare, with no space after the comma: showToast("Hi",1).
bool ScriptedNativePlugin::showToast(const std::string& text, int duration) {
    calls.push_back("showToast(" + q(text) + "," + std::to_string(duration) + ")");
    return true;
}
bool ScriptedNativePlugin::hideToast() {
    calls.push_back("hideToast()");
    return true;
}
bool ScriptedNativePlugin::doHapticFeedback(int type) {
    calls.push_back("doHapticFeedback(" + std::to_string(type) + ")");
    return true;
}
bool ScriptedNativePlugin::vibrate(int64_t durationMs, int amplitude) {
    calls.push_back("vibrate(" + std::to_string(durationMs) + "," + std::to_string(amplitude) + ")");
    return true;
}
bool ScriptedNativePlugin::stopVibration() {
    calls.push_back("stopVibration()");
    return true;
}
std::optional<int64_t> ScriptedNativePlugin::getInstallTimestamp() {
    calls.push_back("getInstallTimestamp()");
    return installTimestamp;
}
std::optional<int64_t> ScriptedNativePlugin::getMillisecondsSinceBoot() {
    calls.push_back("getMillisecondsSinceBoot()");
    return millisecondsSinceBoot;
}
std::optional<bool> ScriptedNativePlugin::hasNotchCutout() {
    calls.push_back("hasNotchCutout()");
    return notchCutout;
}
// The scripted vector is returned unchecked, so a test can supply the wrong count and exercise the
// rejection in safeAreaFromAnswer.
std::optional<std::vector<int>> ScriptedNativePlugin::getSafeZone(bool alsoAvoidNavigationArea) {
    calls.push_back("getSafeZone(" + b(alsoAvoidNavigationArea) + ")");
    return safeZone;
}
bool ScriptedNativePlugin::openSettingsApp() {
    calls.push_back("openSettingsApp()");
    return true;
}
std::optional<std::string> ScriptedNativePlugin::getSelfPackageName() {
    calls.push_back("getSelfPackageName()");
    return selfPackageName;
}
// The memory figures are independent fields; nothing here makes used, free and total agree.
std::optional<int64_t> ScriptedNativePlugin::getAvailableMemory() {
    calls.push_back("getAvailableMemory()");
    return availableMemory;
}
std::optional<int64_t> ScriptedNativePlugin::getUsedMemory() {
    calls.push_back("getUsedMemory()");
    return usedMemory;
}
std::optional<int64_t> ScriptedNativePlugin::getTotalMemory() {
    calls.push_back("getTotalMemory()");
    return totalMemory;
}
std::optional<int64_t> ScriptedNativePlugin::getMaxMemory() {
    calls.push_back("getMaxMemory()");
    return maxMemory;
}
std::optional<int64_t> ScriptedNativePlugin::getFreeMemory() {
    calls.push_back("getFreeMemory()");
    return freeMemory;
}
bool ScriptedNativePlugin::createNotificationGroup(const std::string& groupId, const std::string& groupName) {
    calls.push_back("createNotificationGroup(" + q(groupId) + "," + q(groupName) + ")");
    return true;
}
bool ScriptedNativePlugin::createNotificationChannel(const std::string& channelId, const std::string& groupId,
                                                     const std::string& channelName,
                                                     const std::string& channelDescription, bool showOnStatusBar,
                                                     bool playSound, bool showHeadsUp) {
    // Arguments are recorded in parameter order, with the channel id before the group id and the
    // three flags last as true or false.
    calls.push_back("createNotificationChannel(" + q(channelId) + "," + q(groupId) + "," + q(channelName) + "," +
                    q(channelDescription) + "," + b(showOnStatusBar) + "," + b(playSound) + "," + b(showHeadsUp) +
                    ")");
    return true;
}
bool ScriptedNativePlugin::sendNotification(int notificationId, const std::string& channelId,
                                            const std::string& title, const std::string& body, int sendAfterSeconds,
                                            const std::string& smallIconName, const std::string& largeIconName,
                                            bool dismissAfterTapped) {
    // The delay is recorded as given and nothing is scheduled. A call may read
    // sendNotification(7,"c","T","B",60,"s","l",true).
    calls.push_back("sendNotification(" + std::to_string(notificationId) + "," + q(channelId) + "," + q(title) + "," +
                    q(body) + "," + std::to_string(sendAfterSeconds) + "," + q(smallIconName) + "," +
                    q(largeIconName) + "," + b(dismissAfterTapped) + ")");
    return true;
}
bool ScriptedNativePlugin::cancelNotification(int notificationId) {
    calls.push_back("cancelNotification(" + std::to_string(notificationId) + ")");
    return true;
}
std::optional<std::string> ScriptedNativePlugin::getLaunchIntentExtras() {
    calls.push_back("getLaunchIntentExtras()");
    return launchIntentExtras;
}

}  // namespace engine
