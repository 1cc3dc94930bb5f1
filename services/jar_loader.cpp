/*
 * Forwards static calls to the native device plugin and answers from engine values when the plugin
 * is absent or has no value to give. Queries and commands alike go through GetInstance, which on
 * its first call makes sure a host component exists, asks whether a plugin is available and keeps
 * that answer in static flags. A query tests twice, the plugin pointer and then the optional it
 * returns, and a miss on either falls through to its last line. Commands report nothing back, so a
 * caller that must know whether they can work asks HasPlugin.
 */
#include "services/jar_loader.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/system_info.h"
#include "engine/platform/screen.h"
#include "engine/scene/game_object.h"
#include "engine/services/platform_services.h"
#include "engine/services/toasts.h"

bool JarLoader::ScriptReady = false;
bool JarLoader::ScriptInitialised = false;

namespace {

// Valid only once ScriptInitialised is true; before that, false means "not asked yet".
bool g_hasPlugin = false;

// The desktop window has no cut-outs: its safe area is the whole screen.
engine::Rect engineSafeArea() { return {0.0f, 0.0f, float(engine::Screen::width()), float(engine::Screen::height())}; }

// Returning int64_t keeps the callers' multiplications in 64 bits: 4096 x 1048576 is 4294967296,
// too large for a 32-bit int.
int64_t deviceMemoryMb() { return engine::SystemInfo::systemMemorySize(); }

}  // namespace

engine::NativePlugin* JarLoader::GetInstance() {
    if (!ScriptInitialised) {
        if (!ScriptReady) {
            engine::GameObject* object = engine::GameObject::create("JarLoaderObj");
            object->addComponent<JarLoader>();
            // Set after addComponent: an awake that runs inside that call must still find the flag
            // false, or the new component would destroy itself.
            ScriptReady = true;
        }
        // The answer is kept, so a plugin that becomes available later goes unnoticed until
        // resetStatics.
        g_hasPlugin = engine::PlatformServices::nativePlugin().available();
        // Tried once: after a failure every operation takes its fallback.
        ScriptInitialised = true;
    }
    return g_hasPlugin ? &engine::PlatformServices::nativePlugin() : nullptr;
}

// Not a plain getter: the first call runs the set-up and may create the host object.
bool JarLoader::HasPlugin() { return GetInstance() != nullptr; }

// Keeps one component. One placed in a scene sets the flag itself, so GetInstance then creates no
// second; a later duplicate finds the flag set and is destroyed.
void JarLoader::awake() {
    if (ScriptReady) {
        engine::destroy(this);
        return;
    }
    ScriptReady = true;
}

// An empty result can mean no match, no plugin or no answer from it; the caller can't tell these
// apart.
std::string JarLoader::GetPackageList(const std::string& searchString) {
    if (auto* plugin = GetInstance())
        if (auto list = plugin->getPackageList(searchString)) return *list;
    return {};
}

int JarLoader::GetDensity() {
    if (auto* plugin = GetInstance())
        if (auto density = plugin->getDensity()) return *density;
    // Half to even takes 96.5 to 96 and 97.5 to 98.
    return int(engine::NativePluginMath::roundHalfToEven(engine::Screen::dpi()));
}

float JarLoader::GetXDPI() {
    if (auto* plugin = GetInstance())
        if (auto dpi = plugin->getXDpi()) return *dpi;
    // The same screen figure serves GetYDPI, so without plugin answers both axes agree and are
    // whole numbers.
    return float(engine::NativePluginMath::roundHalfToEven(engine::Screen::dpi()));
}

float JarLoader::GetYDPI() {
    if (auto* plugin = GetInstance())
        if (auto dpi = plugin->getYDpi()) return *dpi;
    return float(engine::NativePluginMath::roundHalfToEven(engine::Screen::dpi()));
}

void JarLoader::DisplayToastMessage(const std::string& inString) {
    if (auto* plugin = GetInstance()) {
        // The 5 reaches the plugin only; the engine's toast line below is given no duration.
        plugin->showToast(inString, 5);
        return;
    }
    // The desktop's answer: the game's own toast line.
    engine::Toasts::show(inString);
}

void JarLoader::CancelToastMessage() {
    if (auto* plugin = GetInstance()) {
        plugin->hideToast();
        return;
    }
    engine::Toasts::hide();
}

void JarLoader::DoHapticFeedback(int Type) {
    if (auto* plugin = GetInstance()) plugin->doHapticFeedback(Type);
}

// Both values are converted before the call. By the amplitude rule a strength of 0.5 gives 127.5,
// sent as 128, while 0 is raised to 1, so a strength of 0 does not stop the motor; StopVibration
// does.
void JarLoader::DoVibration(float Miliseconds, float Strength) {
    if (auto* plugin = GetInstance())
        plugin->vibrate(engine::NativePluginMath::vibrationDuration(Miliseconds),
                        engine::NativePluginMath::vibrationAmplitude(Strength));
}

void JarLoader::StopVibration() {
    auto* plugin = GetInstance();
    engine::Log::log("Stopping vibration..");
    if (plugin) plugin->stopVibration();
}

// Also -1 when the plugin is there but has no answer, so test for a negative value before doing
// arithmetic with it.
int64_t JarLoader::GetAppInstallTimestamp() {
    if (auto* plugin = GetInstance())
        if (auto stamp = plugin->getInstallTimestamp()) return *stamp;
    return -1;
}

int64_t JarLoader::GetMillisecondsSinceBoot() {
    if (auto* plugin = GetInstance())
        if (auto ms = plugin->getMillisecondsSinceBoot()) return *ms;
    return -1;
}

// A "no" or a missing answer from the plugin is not final; the safe area is compared next. As that
// rectangle is the whole screen, for example 0, 0, 1920, 1080, all four tests fail and the result
// is false.
bool JarLoader::DeviceHasNotch() {
    if (auto* plugin = GetInstance())
        if (plugin->hasNotchCutout().value_or(false)) return true;
    const engine::Rect safe = engineSafeArea();
    return safe.xMin() > 0 || safe.yMin() > 0 || safe.xMax() < float(engine::Screen::width()) ||
           safe.yMax() < float(engine::Screen::height());
}

// The plugin answers with edges while Rect takes a corner and a size, hence the subtractions:
// edges 0, 60, 1080, 2340 become x 0, y 60, width 1080, height 2280. If the answer gives no usable
// rectangle the whole screen is returned, and alsoAvoidNavigationArea has no effect.
engine::Rect JarLoader::GetScreenSafeArea(bool alsoAvoidNavigationArea) {
    if (auto* plugin = GetInstance())
        if (auto rect = engine::NativePluginMath::safeAreaFromAnswer(plugin->getSafeZone(alsoAvoidNavigationArea)))
            return {float(rect->minX), float(rect->minY), float(rect->maxX - rect->minX),
                    float(rect->maxY - rect->minY)};
    return engineSafeArea();
}

void JarLoader::OpenSettingApp() {
    if (auto* plugin = GetInstance()) plugin->openSettingsApp();
}

std::string JarLoader::GetSelfPackageName() {
    if (auto* plugin = GetInstance())
        if (auto name = plugin->getSelfPackageName()) return *name;
    return "Unknown";
}

int64_t JarLoader::GetAvailableMemory() {
    if (auto* plugin = GetInstance())
        if (auto bytes = plugin->getAvailableMemory()) return *bytes;
    return deviceMemoryMb() * 1000;
}

int64_t JarLoader::GetUsedMemory() {
    if (auto* plugin = GetInstance())
        if (auto bytes = plugin->getUsedMemory()) return *bytes;
    // Counts heap bytes only, not the use of the whole device.
    return engine::SystemInfo::heapBytesInUse();
}

int64_t JarLoader::GetTotalMemory() {
    if (auto* plugin = GetInstance())
        if (auto bytes = plugin->getTotalMemory()) return *bytes;
    return deviceMemoryMb() * 1048576;
}

int64_t JarLoader::GetMaxMemory() {
    if (auto* plugin = GetInstance())
        if (auto bytes = plugin->getMaxMemory()) return *bytes;
    // The same fallback as GetTotalMemory, so the two are equal when the plugin answers neither.
    return deviceMemoryMb() * 1048576;
}

int64_t JarLoader::GetFreeMemory() {
    if (auto* plugin = GetInstance())
        if (auto bytes = plugin->getFreeMemory()) return *bytes;
    // Free is what the device has less what is in use, in bytes; never negative.
    return std::max<int64_t>(0, deviceMemoryMb() * 1048576 - engine::SystemInfo::heapBytesInUse());
}

void JarLoader::CreateNotificationGroup(const std::string& groupId, const std::string& groupName) {
    if (auto* plugin = GetInstance()) plugin->createNotificationGroup(groupId, groupName);
}

void JarLoader::CreateNotificationChannel(const std::string& channelId, const std::string& groupId,
                                          const std::string& channelName, const std::string& channelDescription,
                                          bool showOnStatusBar, bool playSound, bool showHeadsUp) {
    if (auto* plugin = GetInstance())
        plugin->createNotificationChannel(channelId, groupId, channelName, channelDescription, showOnStatusBar,
                                          playSound, showHeadsUp);
}

// Without a plugin the request is dropped silently, with no log line and nothing queued for later.
void JarLoader::SendNotification(int notificationId, const std::string& channelId, const std::string& msgTitle,
                                 const std::string& msgBody, int sendAfterSeconds, const std::string& smallIconName,
                                 const std::string& largeIconName, bool dismissAfterTapped) {
    if (auto* plugin = GetInstance())
        plugin->sendNotification(notificationId, channelId, msgTitle, msgBody, sendAfterSeconds, smallIconName,
                                 largeIconName, dismissAfterTapped);
}

void JarLoader::CancelNotification(int notificationId) {
    if (auto* plugin = GetInstance()) plugin->cancelNotification(notificationId);
}

std::string JarLoader::GetLaunchIntentExtras() {
    if (auto* plugin = GetInstance())
        if (auto extras = plugin->getLaunchIntentExtras()) return *extras;
    return {};
}

// All three flags go together: clearing ScriptReady makes the next call create a new host object,
// and clearing ScriptInitialised makes it ask for the plugin again. A component already in the
// scene is not destroyed here.
void JarLoader::resetStatics() {
    ScriptReady = false;
    ScriptInitialised = false;
    g_hasPlugin = false;
}
