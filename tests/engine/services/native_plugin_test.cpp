/*
 * Checks the plugin that PlatformServices hands out, first when nothing has been installed and
 * then after a scripted one is put in its place, along with the arithmetic in NativePluginMath.
 * The arithmetic cases need no plugin, as they call static functions with plain numbers.
 * Installing a plugin changes state shared by the whole process, so that test resets it before it
 * ends.
 */
#include "services_fixture.h"

#include "engine/services/native_plugin.h"

using namespace engine;

class NativePluginTest : public ServicesTest {};

TEST_F(NativePluginTest, TheDefaultPluginIsAbsentAndEveryCallFallsBack) {
    NativePlugin& plugin = PlatformServices::nativePlugin();
    EXPECT_FALSE(plugin.available());
    EXPECT_FALSE(plugin.getPackageList("com.tamber."));
    EXPECT_FALSE(plugin.getDensity());
    EXPECT_FALSE(plugin.showToast("hello", 5));
    EXPECT_FALSE(plugin.vibrate(500, 128));
    EXPECT_FALSE(plugin.hasNotchCutout());
    EXPECT_FALSE(plugin.getSafeZone(true));
    EXPECT_FALSE(plugin.getSelfPackageName());
    EXPECT_FALSE(plugin.getLaunchIntentExtras());
    EXPECT_FALSE(plugin.sendNotification(1, "c", "t", "b", 10, "s", "l", true));
}

TEST_F(NativePluginTest, VibrationAmplitudeRoundsHalfToEvenAndClamps) {
    // The expected values fit strength times 255, with ties going to the even number: 0.5 gives
    // 127.5 and so 128, and 0.1 gives 25.5 and so 26. The result is held within 1 to 255, so zero
    // and negative strengths still give 1.
    const std::pair<float, int> cases[] = {{0.0f, 1}, {1.5f, 255}, {0.5f, 128}, {1.0f, 255},
                                           {-2.0f, 1}, {0.1f, 26}};
    for (auto [strength, amplitude] : cases) EXPECT_EQ(NativePluginMath::vibrationAmplitude(strength), amplitude) << strength;
    // 2.5 and 3.5 are both exact ties and go to the even neighbours 2 and 4, where rounding half
    // up would give 3 and 4.
    EXPECT_EQ(NativePluginMath::roundHalfToEven(2.5), 2);
    EXPECT_EQ(NativePluginMath::roundHalfToEven(3.5), 4);
    EXPECT_EQ(NativePluginMath::roundHalfToEven(-2.5), -2);
    EXPECT_EQ(NativePluginMath::roundHalfToEven(2.4999), 2);
    // A duration is cut down to whole milliseconds, not rounded, so 499.9 stays 499.
    EXPECT_EQ(NativePluginMath::vibrationDuration(499.9f), 499);
}

TEST_F(NativePluginTest, SafeAreaNeedsExactlyFourNumbersNotAllZero) {
    EXPECT_FALSE(NativePluginMath::safeAreaFromAnswer(std::nullopt));
    EXPECT_FALSE(NativePluginMath::safeAreaFromAnswer(std::vector<int>{0, 80, 1080}));
    // Four zeros have the right length but still count as no answer.
    EXPECT_FALSE(NativePluginMath::safeAreaFromAnswer(std::vector<int>{0, 0, 0, 0}));
    EXPECT_FALSE(NativePluginMath::safeAreaFromAnswer(std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(NativePluginMath::safeAreaFromAnswer(std::vector<int>{0, 80, 1080, 2340}),
              (PluginRect{0, 80, 1080, 2340}));
}

TEST_F(NativePluginTest, AScriptedPluginAnswersAndRecordsItsCalls) {
    auto scripted = std::make_unique<ScriptedNativePlugin>();
    scripted->packageList = "com.tamber.bike,com.tamber.cars,";
    scripted->density = 420;
    // Ownership moves to PlatformServices on the next line, so this pointer is kept only to read
    // the recorded calls, and only before resetStatics() puts the absent plugin back.
    auto* raw = scripted.get();
    PlatformServices::setNativePlugin(std::move(scripted));
    auto& plugin = PlatformServices::nativePlugin();
    EXPECT_TRUE(plugin.available());
    EXPECT_EQ(plugin.getPackageList("com.tamber.").value_or(""), "com.tamber.bike,com.tamber.cars,");
    EXPECT_EQ(plugin.getDensity().value_or(0), 420);
    EXPECT_FALSE(plugin.getXDpi());  // unscripted answers stay missing
    EXPECT_TRUE(plugin.vibrate(500, NativePluginMath::vibrationAmplitude(0.5f)));
    // A call is recorded even when it has no scripted answer, as getXDpi() shows.
    EXPECT_EQ(raw->calls, (std::vector<std::string>{"getPackageList(\"com.tamber.\")", "getDensity()", "getXDpi()",
                                                    "vibrate(500,128)"}));
    PlatformServices::resetStatics();
    EXPECT_FALSE(PlatformServices::nativePlugin().available());
}
