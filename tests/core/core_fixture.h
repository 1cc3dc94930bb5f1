/*
 * Provides the fixture the core tests derive from, with a clean start and hand-driven time. The
 * same reset runs before and after each test, so a test neither inherits state nor leaves any to a
 * test that follows in the same process. No time passes by itself: a test moves the engine on by
 * calling frame() or frames(), or by running the engine with a step of its own. Preferences and
 * other data files share one temporary folder, which is removed at the end of the test.
 */
#pragma once
// One reset of every class-wide state the game core and its neighbours keep,
// so each test starts from a fresh run.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/backscreen.h"
#include "core/frame_ticker.h"
#include "core/game_manager.h"
#include "core/level_manager.h"
#include "core/pool_manager.h"
#include "core/rooter.h"
#include "core/screen_manager.h"
#include "core/sound_handler.h"
#include "core/state_manager.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/preferences.h"
#include "engine/platform/input.h"
#include "engine/render/render_settings.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/services/platform_services.h"
#include "engine/services/toasts.h"
#include "engine/ui/ui_system.h"
#include "hud/minimap_manager.h"
#include "hud/mobile_hud_handler.h"
#include "core/debug_logger.h"
#include "core/debug_tools.h"
#include "core/gameplay_settings.h"
#include "hud/instructor.h"
#include "hud/minimap_camera.h"
#include "menus/quib_detect.h"
#include "menus/quib_settings.h"
#include "races/race_selector_manager.h"
#include "menus/quib_eval.h"
#include "menus/quib_loading.h"
#include "menus/quib_manager.h"
#include "menus/quib_mission_start.h"
#include "menus/quib_purchase.h"
#include "races/race_manager.h"
#include "services/ad_handler.h"
#include "services/admob_manager.h"
#include "services/click_lock_manager.h"
#include "services/cross_platform_manager.h"
#include "services/firebase_analytics_manager.h"
#include "services/firebase_manager.h"
#include "services/ias_manager.h"
#include "services/jar_loader.h"
#include "services/personalisation_manager.h"
#include "services/rating_popup_manager.h"
#include "tools/level_geometry/runtime/billboarder.h"
#include "tools/level_geometry/runtime/material_switcher.h"
#include "tools/level_geometry/runtime/real_sky.h"
#include "vehicles/bike_control.h"
#include "vehicles/cam_effects.h"
#include "vehicles/cam_smooth_follow.h"
#include "vehicles/car_main.h"
#include "vehicles/garage_camera.h"
#include "vehicles/health_system.h"
#include "vehicles/motorcycle_controller.h"
#include "vehicles/vehicle_manager.h"
#include "world/c_object_manager.h"
#include "world/mission_manager.h"

// A preferences file of this test program's own, emptied for every test, so
// no test reads what another wrote and none touches the player's store.
inline std::filesystem::path testPrefsPath() {
    // Built from the process id, so the path is the same on every call within one run, which lets
    // setup and teardown agree on it, while test programs running side by side get different
    // folders.
    return std::filesystem::temp_directory_path() / ("citydrive_core_test_" + std::to_string(::getpid())) /
           "prefs.sqlite";
}

// The list is kept by hand. A class that gains static state needs its own line here, or what one
// test leaves in it will show up in the next.
inline void resetCoreStatics() {
    engine::Engine::resetForTests();
    engine::RenderSettings::resetStatics();
    engine::QualitySettings::resetStatics();
    engine::PlayerPrefs::resetForTests();
    // The previous test's teardown removed this folder, so it has to be made again before the
    // preferences file is opened inside it.
    std::filesystem::create_directories(testPrefsPath().parent_path());
    // The data folder is the preferences file's own folder, so whatever a test writes there, such
    // as a debug settings file or screenshots, goes away with it.
    engine::Paths::setDataDir(testPrefsPath().parent_path());
    engine::PlayerPrefs::open(testPrefsPath());
    engine::PlayerPrefs::deleteAll();
    engine::Input::resetStatics();
    engine::PlatformServices::resetStatics();
    engine::Toasts::resetStatics();
    engine::resetAudioStatics();
    engine::UISystem::resetStatics();
    StateManager::resetStatics();
    FrameTicker::resetStatics();
    GameManager::resetStatics();
    Screen_Manager::resetStatics();
    Rooter::resetStatics();
    Backscreen_Manager::resetStatics();
    LevelManager::resetStatics();
    PoolManager::resetStatics();
    SoundHandler::resetStatics();
    AppSoundManager::resetStatics();
    QuibManager::resetStatics();
    QuibMenu::resetStatics();
    Quib_Loading::resetStatics();
    Quib_Eval::resetStatics();
    Quib_Purchase::resetStatics();
    Quib_MissionStart::resetStatics();
    Quib_Detect::resetStatics();
    RaceManager::resetStatics();
    CarMain::resetStatics();
    BikeControl::resetStatics();
    GarageCamera::resetStatics();
    CamEffects::resetStatics();
    CamSmoothFollow::resetStatics();
    HealthSystem::resetStatics();
    Motorcycle_Controller::resetStatics();
    VehicleManager::resetStatics();
    MinimapManager::resetStatics();
    mobileHUD_handler::resetStatics();
    MissionManager::resetStatics();
    CObjectManager::resetStatics();
    FirebaseAnalyticsManager::resetStatics();
    FirebaseManager::resetStatics();
    CrossPlatformManager::resetStatics();
    JarLoader::resetStatics();
    IAS_Manager::resetStatics();
    AdMob_Manager::resetStatics();
    AdHandler::resetStatics();
    RewardHandler::resetStatics();
    PersonalisationManager::resetStatics();
    RatingPopupManager::resetStatics();
    ClickLockManager::resetStatics();
    RealSky::resetStatics();
    MaterialSwitcher::resetStatics();
    Billboarder::resetStatics();
    BillboardManager::resetStatics();
    KSwitch::resetStatics();
    Quib_Settings::resetStatics();
    SetSensitivity::resetStatics();
    DebugLogger::resetStatics();
    ClearSettings::resetStatics();
    Instructor::resetStatics();
    MinimapCamera::resetStatics();
    RaceSelectorManager::resetStatics();
}

// A derived fixture that overrides SetUp or TearDown must still call these, or its tests lose the
// reset.
class CoreTest : public ::testing::Test {
protected:
    void SetUp() override { resetCoreStatics(); }
    void TearDown() override {
        // This reset opens the preferences once more, which is why they are reset again on the
        // next line before the folder under them is deleted.
        resetCoreStatics();
        engine::PlayerPrefs::resetForTests();
        std::error_code ec;
        // The overload taking an error code doesn't throw, so a folder that can't be removed
        // doesn't fail the test.
        std::filesystem::remove_all(testPrefsPath().parent_path(), ec);
    }

    // A fixed step makes results independent of the machine's speed: frames(30) is half a second
    // of engine time however long it takes to run.
    static void frame() { engine::Engine::runFrame(1.0f / 60.0f); }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
};
