#include "core/screen_manager.h"

#include "core/frame_ticker.h"
#include "core/game_manager.h"
#include "menus/quib_manager.h"
#include "core/rooter.h"
#include "core/state_manager.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "hud/mobile_hud_handler.h"
#include "menus/quib_detect.h"
#include "menus/quib_purchase.h"
#include "menus/quib_select.h"
#include "races/competitor.h"
#include "races/race_handler.h"
#include "races/race_manager.h"
#include "services/firebase_analytics_manager.h"
#include "services/rating_popup_manager.h"
#include "tools/level_geometry/runtime/material_switcher.h"
#include "tools/level_geometry/runtime/real_sky.h"
#include "vehicles/cam_effects.h"
#include "vehicles/cam_smooth_follow.h"
#include "vehicles/car_main.h"
#include "vehicles/health_system.h"
#include "vehicles/motorcycle_controller.h"
#include "world/c_object_manager.h"
#include "world/mission_manager.h"

engine::Handle<Screen_Manager> Screen_Manager::Instance;
bool Screen_Manager::currentlyStunt = true;
float Screen_Manager::debugTimer = 0.0f;

namespace {

const char* const kGarageContainer = "xx_named_Garage_Container";

engine::Camera* gameCamera() { return CamEffects::currentCamera.get(); }

// The garage set is the container's first child.
engine::GameObject* garageSet(engine::GameObject* container) {
    if (!container || container->transform()->childCount() == 0) return nullptr;
    return container->transform()->getChild(0)->gameObject();
}

GameManager* manager() { return GameManager::Instance.get(); }

}  // namespace

Screen_Manager::Screen_Manager() {
    // Panel buttons reach these by name through Click_Handler.
    onMessage("GotoGame", &Screen_Manager::GotoGame);
    onMessage("GotoMainMenu", &Screen_Manager::GotoMainMenu);
    onMessage("GotoGarage", &Screen_Manager::GotoGarage);
    onMessage("CloseLevelEnd", &Screen_Manager::CloseLevelEnd);
    onMessage("GotoLevelSelect", &Screen_Manager::openLevelSelect);
}

void Screen_Manager::awake() {
    if (!Instance) Instance = this;
}

void Screen_Manager::GotoGame() {
    if (engine::SceneManager::activeSceneBuildIndex() == 0) {
        engine::Log::log("Editor: Looping back to GotoGame via async menu...");
        GotoLoading(true);
        return;
    }
    engine::Log::log(std::string("Editor: GotoGame proceeding...  CurrentlyLoading=") +
                     (StateManager::_currentlyLoading ? "True" : "False"));
    QuibManager::hideAllMenus();
    if (auto* camera = gameCamera()) camera->setEnabled(true);
    StateManager::controlSelectOpened();
    Quib_Detect::show();
    GotoGarage();
}

void Screen_Manager::GotoLoading(bool isStunt) {
    StateManager::loadingStarted();
    currentlyStunt = isStunt;
    if (manager()) manager()->loadScene("scene_TheCrazy");
}

void Screen_Manager::GotoMainMenu() {
    StateManager::returnButtonClosed();
    StateManager::loadingStarted();
    GameManager::setPlayerInGame(false);
    if (manager()) manager()->loadScene("scene_Main");
}

void Screen_Manager::GotoGarage() {
    engine::Camera* camera = gameCamera();
    if (camera) {
        camera->transform()->setLocalPosition({0, 0, 0});
        camera->transform()->setLocalEulerAngles({0, 180, 0});
    }
    // The confirm-level-end dialog asks for the garage while it is open, and an
    // open return dialog closes the garage's own gate: close it first, or the
    // dialog could never be left.
    if (StateManager::_returnButtonOpen) CloseLevelEnd();
    if (!StateManager::carSelectAvailable()) return;
    // A mission left running would take the next race intro for its own.
    if (MissionManager::currentMission) MissionManager::cancelMission();

    CObjectManager::RestoreStuff();
    if (manager()) manager()->removeAllPrefabs();
    GameManager::setPlayerInGarage(true);
    GameManager::setPlayerInGame(false);
    StateManager::returnButtonClosed();
    FirebaseAnalyticsManager::LogScreen("Garage");
    if (auto* car = Motorcycle_Controller::playerCar()) engine::Object::destroyImmediate(car->gameObject());

    engine::GameObject* container = engine::GameObject::find(kGarageContainer);
    if (auto* set = garageSet(container)) set->setActive(true);
    if (camera) {
        if (container) camera->transform()->setPosition(container->transform()->position());
        camera->setEnabled(false);
    }
    StateManager::carSelectOpen();
    for (RaceHandler* track : engine::Object::findObjectsOfType<RaceHandler>()) track->setTriggers(false, false);
    Quib_Purchase::show();
}

void Screen_Manager::GotoLevelSelect(bool /*doControls*/) {
    if (!StateManager::carSelectAvailable()) return;
    if (MissionManager::currentMission) {
        HealthSystem::CloseRepairScreen();
        MissionManager::cancelMission();
        return;
    }
    if (RaceManager::currentRace) {
        HealthSystem::CloseRepairScreen();
        RaceManager::cancelRace(false);
        return;
    }
    StateManager::controlSelectOpened();
    if (auto* camera = gameCamera()) camera->setEnabled(false);
    loadInFrames = -1.0f;
    if (manager()) manager()->hideAllPrefabs();
    Quib_Select::show();
}

void Screen_Manager::ShowHud(bool reloadHud, bool sendCarToCam) {
    mobileHUD_handler::refresh();
    if (auto* set = garageSet(engine::GameObject::find(kGarageContainer))) set->setActive(false);

    if (GameManager* gm = manager()) {
        if (reloadHud || firstTime) {
            gm->removeAllPrefabs();
            if (Rooter* root = Rooter::Instance.get()) {
                gm->displayPrefab(root->MobileHUD_Prefab.get());
                if (gm->stuntsEnabled) gm->displayPrefab(root->BonusText_Prefab.get());
                if (gm->combosEnabled) gm->displayPrefab(root->ComboText_Prefab.get());
            }
        } else {
            gm->unHideAllPrefabs();
        }
    }
    if (auto* camera = gameCamera()) camera->setEnabled(true);
    StateManager::carSelectClosed();
    StateManager::controlSelectClosed();
    StateManager::loadingFinished();
    GameManager::setPlayerInGame(true);
    GameManager::setPlayerInGarage(false);

    // Hidden for the rest of this frame so it is redrawn around the new camera.
    if (RealSky::Instance) {
        RealSky::Instance->gameObject()->setActive(false);
        startRoutine([this] { return showSkyAtEndOfFrame(); });
    }
    if (sendCarToCam) {
        if (auto* car = Motorcycle_Controller::playerCar()) {
            car->sendToCamera(true);
            CamSmoothFollow::rigidBodyOverride.reset();
        }
    }
    if (firstTime) loadInFrames = 2.8f;
    firstTime = false;
}

engine::Routine Screen_Manager::showSkyAtEndOfFrame() {
    engine::Handle<RealSky> sky = RealSky::Instance;
    co_await engine::endOfFrame();
    if (sky) sky->gameObject()->setActive(true);
}

void Screen_Manager::CloseLevelEnd() {
    if (manager() && Rooter::Instance) manager()->hidePrefab(Rooter::Instance->ConfirmLevelEnd_Prefab.get());
    StateManager::returnButtonClosed();
}

void Screen_Manager::update() {
    // The countdowns are class-wide: a second manager counting them too would halve them.
    if (Instance.get() != this) return;
    // The load countdown after play is first entered: the stunt labels, their
    // bests and the contraband hints wait for it, the first-play hint shows
    // while it runs. Nothing else lowers it, so it counts here in game time.
    if (loadInFrames > -1.0f) {
        loadInFrames -= engine::Time::deltaTime();
        if (loadInFrames <= 0.0f) loadInFrames = -1.0f;
    }
    if (debugTimer <= 0.0f) return;
    // Held while the world is frozen (pause, quit dialog, end-of-lives): play
    // must not start behind a screen that froze the world before it.
    if (FrameTicker::frozen()) return;
    // The physics step, not the frame time: the hand-off takes the same number
    // of frames at any frame rate.
    debugTimer -= engine::Time::fixedDeltaTime();
    if (debugTimer <= 0.0f) {
        debugTimer = 0.0f;
        StateManager::evalIntroClosed();
        ShowHud(false, false);
    }
}

void Screen_Manager::ProcessClick(const std::string& inString) {
    if (Instance) Instance->buttonPressed(inString);
}

void Screen_Manager::buttonPressed(const std::string& inString) {
    if (inString == "global_minimap") {
        engine::Log::log("g_mini");
        if (MaterialSwitcher::self) MaterialSwitcher::self->switcherEnabled = !MaterialSwitcher::self->switcherEnabled;
        if (auto* car = Motorcycle_Controller::playerCar()) {
            if (auto* racer = car->getComponent<Competitor>()) {
                racer->m_AIEnabled = !racer->m_AIEnabled;
                if (auto* input = car->getComponent<CarMain>()) input->setEnabled(!input->enabled());
            }
        }
    } else if (inString == "global_garage") {
        if (StateManager::loadingAvailable()) GotoGarage();
    } else if (inString == "global_select") {
        if (StateManager::controlSelectAvailable() && Instance) Instance->GotoLevelSelect(false);
    } else if (inString == "global_moregames") {
        if (RatingPopupManager::instance) RatingPopupManager::instance->OpenMoreGamesLink();
    } else if (inString == "btn_levelend") {
        if (StateManager::returnButtonAvailable()) {
            // The open return dialog shuts every gate until one of its buttons closes
            // it, so it is only marked open when it is actually shown.
            engine::GameObject* dialog = Rooter::Instance ? Rooter::Instance->ConfirmLevelEnd_Prefab.get() : nullptr;
            if (!manager() || !dialog) {
                engine::Log::warning("Return dialog not available");
                return;
            }
            StateManager::returnButtonOpen();
            manager()->displayPrefab(dialog);
        }
    }
}

void Screen_Manager::resetStatics() {
    Instance.reset();
    currentlyStunt = true;
    debugTimer = 0.0f;
}
