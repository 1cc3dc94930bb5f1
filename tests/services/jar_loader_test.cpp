// The native bridge: fallbacks without a plugin (the desktop), the calls a
// present plugin gets, and the toast line a toast lands on without one.

#include "content/src/cross_promotion.h"
#include "engine/platform/screen.h"
#include "engine/scene/time.h"
#include "engine/services/platform_services.h"
#include "engine/ui/ui_root.h"
#include "services/jar_loader.h"
#include "services/toast_line.h"
#include "tests/services/game_services_fixture.h"

using JarLoaderTest = GameServicesTest;

TEST_F(JarLoaderTest, WithoutAPluginEveryOperationTakesItsFallback) {
    EXPECT_EQ(JarLoader::GetPackageList("com.tamber."), "");
    EXPECT_TRUE(JarLoader::ScriptInitialised);
    EXPECT_TRUE(JarLoader::ScriptReady);
    EXPECT_NE(engine::GameObject::find("JarLoaderObj"), nullptr);
    EXPECT_FALSE(JarLoader::HasPlugin());
    // Half to even matters only for a dpi that ends in .5: 96.5 gives 96 and 97.5 gives 98, where
    // plain rounding would give 97 and 98.
    EXPECT_EQ(JarLoader::GetDensity(), int(engine::NativePluginMath::roundHalfToEven(engine::Screen::dpi())));
    EXPECT_EQ(JarLoader::GetXDPI(), float(JarLoader::GetDensity()));
    EXPECT_EQ(JarLoader::GetAppInstallTimestamp(), -1);
    EXPECT_EQ(JarLoader::GetMillisecondsSinceBoot(), -1);
    EXPECT_EQ(JarLoader::GetSelfPackageName(), "Unknown");
    EXPECT_EQ(JarLoader::GetLaunchIntentExtras(), "");
    EXPECT_FALSE(JarLoader::DeviceHasNotch());
    const engine::Rect safe = JarLoader::GetScreenSafeArea(true);
    EXPECT_EQ(safe, engine::Rect(0, 0, float(engine::Screen::width()), float(engine::Screen::height())));
    EXPECT_GE(JarLoader::GetFreeMemory(), 0);
    // Free memory is read afresh here, so only its relation to the total is checked, never an
    // exact figure.
    EXPECT_LE(JarLoader::GetFreeMemory(), JarLoader::GetTotalMemory());
    JarLoader::StopVibration();
    EXPECT_TRUE(log().contains("Stopping vibration.."));
    // A second bridge component removes itself.
    engine::GameObject::create("another")->addComponent<JarLoader>();
    // The removal is looked for after a frame, not straight after addComponent. Only the component
    // goes: the next line still finds the object "another" and would crash on null if it had been
    // destroyed too.
    frame();
    EXPECT_EQ(engine::GameObject::find("another")->getComponent<JarLoader>(), nullptr);
}

TEST_F(JarLoaderTest, APresentPluginGetsTheCallsWithPlainValues) {
    auto plugin = std::make_unique<engine::ScriptedNativePlugin>();
    // setNativePlugin takes ownership of the plugin, so this plain pointer is kept to read its
    // recorded calls. It is valid only while the platform services hold the plugin.
    engine::ScriptedNativePlugin* p = plugin.get();
    p->packageList = "com.tamber.a,";
    p->density = 420;
    p->notchCutout = false;
    p->safeZone = std::vector<int>{1, 2, 3};  // not four numbers: the engine's area
    engine::PlatformServices::setNativePlugin(std::move(plugin));

    EXPECT_EQ(JarLoader::GetPackageList("com.tamber."), "com.tamber.a,");
    EXPECT_EQ(JarLoader::GetDensity(), 420);
    EXPECT_FALSE(JarLoader::DeviceHasNotch());
    EXPECT_EQ(JarLoader::GetScreenSafeArea(false).width, float(engine::Screen::width()));
    // The whole list is compared below, so whatever the getters above recorded has to go first.
    p->calls.clear();
    // The duration loses its fraction, 500.9 to 500. Strength becomes an amplitude from 1 to 255:
    // 0 still gives 1, 0.5 gives 128 (half of 255 is 127.5), and 1.5 is held at 255.
    for (float strength : {0.0f, 0.5f, 1.5f}) JarLoader::DoVibration(500.9f, strength);
    EXPECT_EQ(p->calls, (std::vector<std::string>{"vibrate(500,1)", "vibrate(500,128)", "vibrate(500,255)"}));
    JarLoader::DisplayToastMessage("Rated!");
    EXPECT_EQ(p->calls.back(), "showToast(\"Rated!\",5)");
}

TEST_F(JarLoaderTest, WithoutAPluginAToastShowsOnTheToastLineForItsTime) {
    engine::GameObject* root = engine::GameObject::create("UI Root");
    root->addComponent<engine::UIRoot>()->manualHeight = 720;
    engine::GameObject* panel = buildToastLine(root);
    frame();
    ToastLine* line = panel->getComponent<ToastLine>();
    // The lookup passes over inactive objects, so null here means hidden, and finding the strip
    // later means it is showing.
    engine::GameObject* strip = engine::GameObject::find("strip");
    EXPECT_EQ(strip, nullptr);  // hidden until a toast comes

    JarLoader::DisplayToastMessage("Search Tamber on the Google Play Store to find more of our games!");
    EXPECT_TRUE(line->showing());
    EXPECT_TRUE(log().contains("Toast: Search Tamber"));
    ASSERT_NE(engine::GameObject::find("strip"), nullptr);
    // 3.5 s of real time: still up after 3.4 s, gone by 3.6 s, even with the world frozen.
    engine::Time::setTimeScale(1e-6f);
    // At 60 frames a second, 204 frames are 3.4 s and the 12 that follow bring it to 3.6 s, one
    // step either side of the 3.5 s limit.
    frames(204);
    EXPECT_TRUE(line->showing());
    frames(12);
    EXPECT_FALSE(line->showing());
    EXPECT_EQ(engine::GameObject::find("strip"), nullptr);
}
