/*
 * Puts the class-wide state of the engine and the game back to its start in one call, so that a
 * second run in the same process does not inherit from the first. Control runs straight down one
 * list: the engine with its scene, then the engine's other state, then the game's classes. Nothing
 * is returned or checked, so a class left off the list simply carries its state into the next run,
 * and the outcome of a test then depends on which tests ran before it.
 */
#include "tests/support/statics.h"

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
#include "engine/core/preferences.h"
#include "engine/math/random.h"
#include "engine/physics/physics.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/planar_reflection.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_system.h"
#include "engine/scene/frame_loop.h"
#include "engine/services/platform_services.h"
#include "engine/services/toasts.h"
#include "engine/ui/ui_system.h"
#include "hud/instructor.h"
#include "hud/minimap_manager.h"
#include "hud/mobile_hud_handler.h"
#include "hud/minimap_camera.h"
#include "hud/player_gps_handler.h"
#include "hud/tilt_quat.h"
#include "core/debug_logger.h"
#include "core/debug_tools.h"
#include "core/gameplay_settings.h"
#include "hud/minimap_camera.h"
#include "menus/quib_detect.h"
#include "races/ai_handler.h"
#include "races/simple_traffic_spawner.h"
#include "menus/quib_settings.h"
#include "races/race_selector_manager.h"
#include "menus/quib_eval.h"
#include "menus/quib_loading.h"
#include "menus/quib_manager.h"
#include "menus/quib_menu.h"
#include "menus/quib_mission_start.h"
#include "menus/quib_purchase.h"
#include "menus/quib_select.h"
#include "races/competitor.h"
#include "races/race_manager.h"
#include "races/race_scenery.h"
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
#include "vehicles/camera_switch.h"
#include "vehicles/car_main.h"
#include "vehicles/crash_logger.h"
#include "vehicles/garage_camera.h"
#include "vehicles/health_system.h"
#include "vehicles/motorcycle_controller.h"
#include "vehicles/police_sirens.h"
#include "vehicles/vehicle_controller.h"
#include "vehicles/wheel_skidmarks.h"
#include "vehicles/vehicle_manager.h"
#include "world/c_object.h"
#include "world/c_object_manager.h"
#include "world/c_portal.h"
#include "world/mission_starter.h"
#include "world/collecty_coin.h"
#include "world/mine_field.h"
#include "world/combo_handler.h"
#include "world/fence_collider.h"
#include "world/mission_manager.h"
#include "world/mission_starter.h"
#include "world/simple_bonus_handler.h"

namespace citydrive_test {

void resetAllStatics() {
    // The scene goes first: destroying its objects may still read class-wide state.
    engine::Engine::resetForTests();
    // Follows the scene, so whatever an object writes to the preferences while it is destroyed is
    // covered too. Values a test plants, for instance through storeAdModel, therefore go in after
    // this whole function has run.
    engine::PlayerPrefs::resetForTests();
    // A test that needs a certain random sequence sets its seed after this call, not before.
    engine::Random::resetStatics();
    engine::Input::resetStatics();
    engine::Screen::resetStatics();
    engine::Camera::resetStatics();
    engine::Light::resetStatics();
    engine::PlanarReflection::resetStatics();
    engine::RenderSettings::resetStatics();
    engine::QualitySettings::resetStatics();
    engine::RenderSystem::resetStatics();
    engine::Physics::resetStatics();
    // Audio is reset through a free function of the engine namespace, not through a static member
    // as its neighbours are.
    engine::resetAudioStatics();
    engine::UISystem::resetStatics();
    // Ends PlatformServices' ownership of the installed services. The raw SDK and messaging
    // pointers inside an AnalyticsRecorder made earlier must not be used from here on, though its
    // recorded events can still be read.
    engine::PlatformServices::resetStatics();
    engine::Toasts::resetStatics();

    // From here on the scene is gone and the engine's state is reset. A resetStatics() below may
    // clear a stored object pointer but must not follow it.
    StateManager::resetStatics();
    FrameTicker::resetStatics();
    GameManager::resetStatics();
    Screen_Manager::resetStatics();
    Rooter::resetStatics();
    Backscreen_Manager::resetStatics();
    LevelManager::resetStatics();
    PoolManager::resetStatics();
    SoundHandler::resetStatics();
    // No header above is named after this class; it arrives through one of the others. The same
    // goes for RewardHandler, SetSensitivity, ClearSettings and KSwitch, so look for the class
    // name and not for a file name.
    AppSoundManager::resetStatics();
    QuibManager::resetStatics();
    QuibMenu::resetStatics();
    Quib_Loading::resetStatics();
    Quib_Eval::resetStatics();
    Quib_Purchase::resetStatics();
    Quib_Select::resetStatics();
    Quib_MissionStart::resetStatics();
    Quib_Detect::resetStatics();
    RaceManager::resetStatics();
    Competitor::resetStatics();
    RaceSelectorManager::resetStatics();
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
    MissionStarter::resetStatics();
    CObjectManager::resetStatics();
    AIHandler::resetStatics();
    SimpleTrafficSpawner::resetStatics();
    CPortal::resetStatics();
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
    // RealSky, MaterialSwitcher and Billboarder come from the level-geometry runtime and not from
    // the game's own folders, but they keep class-wide state just the same.
    RealSky::resetStatics();
    MaterialSwitcher::resetStatics();
    Billboarder::resetStatics();
    VehicleController::resetStatics();
    WheelSkidmarks::resetStatics();
    CameraSwitch::resetStatics();
    CrashLogger::resetStatics();
    policeSirens::resetStatics();
    Instructor::resetStatics();
    TiltQuat::resetStatics();
    MinimapCamera::resetStatics();
    PlayerGPSHandler::resetStatics();
    Combo_Handler::resetStatics();
    SimpleBonusHandler::resetStatics();
    CollectyCoin::resetStatics();
    MineField::resetStatics();
    FenceCollider::resetStatics();
    BillboardManager::resetStatics();
    KSwitch::resetStatics();
    Quib_Settings::resetStatics();
    SetSensitivity::resetStatics();
    DebugLogger::resetStatics();
    ClearSettings::resetStatics();
    MinimapCamera::resetStatics();
}

}  // namespace citydrive_test
