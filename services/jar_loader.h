#pragma once
// JarLoader: the class-wide bridge to the publisher's native device plugin
// (PlatformServices::nativePlugin()): installed sister apps, display density,
// toasts, vibration, notch and safe area, memory figures, local
// notifications. The bridge is set up on first use, once per run; without a
// plugin (the desktop) every operation answers its fallback, and a toast goes
// to engine::Toasts, the game's own toast line. Main thread only.

#include <cstdint>
#include <string>

#include "engine/math/rect.h"
#include "engine/scene/component.h"
#include "engine/services/native_plugin.h"

class JarLoader : public engine::ComponentOf<JarLoader> {
public:
    // A JarLoader component exists.
    static bool ScriptReady;
    // The set-up has been tried (it is tried once per run).
    static bool ScriptInitialised;
    // A plugin answered the set-up.
    static bool HasPlugin();

    // Comma-separated names of installed packages matching the filter, each
    // followed by a comma; "" without a plugin.
    static std::string GetPackageList(const std::string& searchString);
    // Dots per inch; without a plugin the screen's, rounded half to even.
    static int GetDensity();
    static float GetXDPI();
    static float GetYDPI();
    // Without a plugin: the toast line, for its usual 3.5 s.
    static void DisplayToastMessage(const std::string& inString);
    static void CancelToastMessage();
    static void DoHapticFeedback(int Type);
    // Amplitude = strength x 255, rounded half to even, within 1 .. 255.
    static void DoVibration(float Miliseconds, float Strength);
    static void StopVibration();
    static int64_t GetAppInstallTimestamp();    // -1 without a plugin
    static int64_t GetMillisecondsSinceBoot();  // -1 without a plugin
    static bool DeviceHasNotch();
    // In screen pixels, (0, 0) bottom-left.
    static engine::Rect GetScreenSafeArea(bool alsoAvoidNavigationArea);
    static void OpenSettingApp();
    static std::string GetSelfPackageName();  // "Unknown" without a plugin
    static int64_t GetAvailableMemory();
    static int64_t GetUsedMemory();
    static int64_t GetTotalMemory();
    static int64_t GetMaxMemory();
    // Without a plugin: total minus used bytes, never below 0.
    static int64_t GetFreeMemory();
    static void CreateNotificationGroup(const std::string& groupId, const std::string& groupName);
    static void CreateNotificationChannel(const std::string& channelId, const std::string& groupId,
                                          const std::string& channelName, const std::string& channelDescription,
                                          bool showOnStatusBar, bool playSound, bool showHeadsUp);
    static void SendNotification(int notificationId, const std::string& channelId, const std::string& msgTitle,
                                 const std::string& msgBody, int sendAfterSeconds, const std::string& smallIconName,
                                 const std::string& largeIconName, bool dismissAfterTapped);
    static void CancelNotification(int notificationId);
    static std::string GetLaunchIntentExtras();  // "" without a plugin

    void awake() override;

    static void resetStatics();

private:
    // The lazy set-up run at the start of every operation; the plugin, or null.
    static engine::NativePlugin* GetInstance();
};
