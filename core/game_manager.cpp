/*
 * Keeps the UI panels in one ordered list and loads scenes in routines behind the loading panel.
 * Panel changes go through that list, and panels on hold are moved back to its end after a new one
 * is shown. A load clears the list, shows the loading panel, swaps the scene, clears the list
 * again and then runs the steps that belong to the new scene. The pending operation is shared with
 * the loading bar, which reads it each frame.
 */
#include "core/game_manager.h"

#include <algorithm>

#include "menus/quib_loading.h"
#include "core/rooter.h"
#include "core/screen_manager.h"
#include "core/state_manager.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_progress_bar.h"
#include "hud/minimap_manager.h"
#include "services/admob_manager.h"
#include "services/personalisation_manager.h"
#include "world/mission_manager.h"
#include "world/object_hide.h"

engine::Handle<GameManager> GameManager::Instance;
bool GameManager::s_playerInGame = false;
bool GameManager::s_playerInGarage = false;

namespace {

using PanelList = std::vector<engine::Handle<engine::GameObject>>;

PanelList::iterator findPanel(PanelList& list, const engine::GameObject* panel) {
    return std::find_if(list.begin(), list.end(), [&](const auto& h) { return h.get() == panel; });
}

}  // namespace

void GameManager::awake() {
    // Only the first manager stays. destroyImmediate takes this component down with its object, so
    // the return must follow and no member may be touched after it.
    if (Instance && Instance.get() != this) {
        engine::Log::log("Destroying second manager instance");
        engine::Object::destroyImmediate(gameObject());
        return;
    }
    Instance = this;
}

void GameManager::start() {
    // There are no editor tools in this game, so no editor leftovers to sweep,
    // and the desktop window has no sleep time-out to switch off.

    const int plays = engine::PlayerPrefs::getInt("totalplays", 0) + 1;
    engine::PlayerPrefs::setInt("totalplays", plays);
    engine::PlayerPrefs::save();
    engine::Log::log("This is your " + std::to_string(plays) + " play!");

    // The loading menu hands over to Screen_Manager::GotoGame a second after it popped up.
    Quib_Loading::show();
}

bool GameManager::isListed(const engine::GameObject* panel) const {
    return std::any_of(activeUIPrefabs.begin(), activeUIPrefabs.end(), [&](const auto& h) { return h.get() == panel; });
}

void GameManager::displayPrefab(engine::GameObject* panel) {
    if (!panel) return;
    if (isListed(panel)) engine::Log::log("Prefab added to scene twice: " + panel->name());
    // Drops the old entry of a panel that is not held, so showing it again moves it to the top
    // instead of listing it twice.
    hidePrefab(panel);
    engine::Object::dontDestroyOnLoad(panel);
    // The marker is disabled and destroyed at once, before setActive, so it is no longer on the
    // panel when the panel is switched on.
    if (auto* marker = panel->getComponent<ObjectHide>()) {
        marker->setEnabled(false);
        engine::Object::destroyImmediate(marker);
    }
    panel->setActive(true);
    // Templates are shown as they are; scene panels hang under the widget root.
    if (!panel->isTemplate() && Rooter::Instance && Rooter::Instance->gameObject() != panel) {
        panel->transform()->setParent(Rooter::Instance->transform());
        // Set after the parenting, so the panel ends at scale 1 relative to the root whatever
        // scale it had before.
        panel->transform()->setLocalScale({1, 1, 1});
    }
    activeUIPrefabs.emplace_back(panel);
    // The new panel was just appended above any held one, so the held ones have to be moved back
    // behind it.
    keepHeldOnTop();
}

bool GameManager::isHeld(const engine::GameObject* panel) const {
    // A null panel never counts as held, so list entries whose object is gone get no protection.
    return panel &&
           std::any_of(heldPrefabs_.begin(), heldPrefabs_.end(), [&](const auto& h) { return h.get() == panel; });
}

void GameManager::holdOnTop(engine::GameObject* panel) {
    if (!panel || isHeld(panel)) return;
    heldPrefabs_.emplace_back(panel);
    keepHeldOnTop();
}

void GameManager::releaseHold(engine::GameObject* panel) {
    // Ends the protection only: the panel stays listed and on. To close a held panel, release it
    // first and then call hidePrefab, which ignores held panels. Holds whose object is gone are
    // swept out as well.
    std::erase_if(heldPrefabs_, [&](const auto& h) { return !h || h.get() == panel; });
}

void GameManager::keepHeldOnTop() {
    std::erase_if(heldPrefabs_, [](const auto& h) { return !h; });
    for (auto& held : heldPrefabs_) {
        auto it = findPanel(activeUIPrefabs, held.get());
        // A hold may exist before its panel is listed; it is kept and takes effect when
        // displayPrefab adds the panel.
        if (it == activeUIPrefabs.end()) continue;
        // Moves one entry to the end and keeps the order of the rest: with the dialog held,
        // [dialog, race, hud] becomes [race, hud, dialog]. Going through the holds in order leaves
        // the latest one last.
        std::rotate(it, it + 1, activeUIPrefabs.end());
    }
}

void GameManager::hidePrefab(engine::GameObject* panel) {
    if (isHeld(panel)) return;
    auto it = findPanel(activeUIPrefabs, panel);
    if (it == activeUIPrefabs.end()) return;
    if (*it) (*it)->setActive(false);
    activeUIPrefabs.erase(it);
}

void GameManager::hideLastPrefab() {
    // The last panel under the held ones: a held panel is on top, not the one to take away.
    auto last = std::find_if(activeUIPrefabs.rbegin(), activeUIPrefabs.rend(),
                             [&](const auto& h) { return !isHeld(h.get()); });
    if (last == activeUIPrefabs.rend()) {
        engine::Log::log("Attempted to remove last prefab from empty scene!");
        return;
    }
    if (*last) (*last)->setActive(false);
    // A reverse iterator's base() points one element further on, so it is advanced first. In [a,
    // b, held], last stands on b at index 1; last.base() would be index 2, while next(last).base()
    // is index 1.
    activeUIPrefabs.erase(std::next(last).base());
}

void GameManager::hideAllPrefabs() {
    hiddenPrefabs.clear();
    for (auto& panel : activeUIPrefabs) {
        // Panels already off are not recorded, so hiddenPrefabs holds just what this call switched
        // off. Every panel stays in activeUIPrefabs and keeps its place in the order.
        if (!panel || !panel->activeSelf() || isHeld(panel.get())) continue;
        hiddenPrefabs.push_back(panel);
        panel->setActive(false);
    }
}

void GameManager::unHideAllPrefabs() {
    // Works through the whole display list rather than hiddenPrefabs.
    for (auto& panel : activeUIPrefabs)
        if (panel) panel->setActive(true);
    hiddenPrefabs.clear();
}

void GameManager::removeAllPrefabs() {
    hiddenPrefabs.clear();
    // Held panels are carried over in their present order; entries whose object is gone are
    // dropped on the way.
    PanelList kept;
    for (auto& panel : activeUIPrefabs) {
        if (!panel) continue;
        if (isHeld(panel.get())) {
            kept.push_back(panel);
        } else {
            panel->setActive(false);
        }
    }
    activeUIPrefabs = std::move(kept);
}

void GameManager::loadScene(const std::string& levelName) {
    // Comes before the name check, so even a call with an empty name clears the panels that are
    // not held.
    removeAllPrefabs();
    if (levelName.empty()) {
        engine::Log::error("Attempted to load invalid scene! (" + levelName + ")");
        return;
    }
    startRoutine([this, levelName] { return loadRoutine(levelName); });
}

// The name is taken by value because the coroutine runs on after its caller has returned; a
// reference could dangle after the first co_await.
engine::Routine GameManager::loadRoutine(std::string levelName) {
    if (MinimapManager::Instance) MinimapManager::Instance->ClearAllMarkers();
    MissionManager::ClearMissions();
    if (Rooter::Instance && Rooter::Instance->Loading_Prefab) displayPrefab(Rooter::Instance->Loading_Prefab.get());

    // Twice, so the loading panel has been drawn before the load takes the frames.
    co_await engine::endOfFrame();
    co_await engine::endOfFrame();

    // These two load in the background, which gives the loading bar an operation to follow. Other
    // scenes load through the direct call and leave ass invalid.
    if (levelName == "scene_TheCity" || levelName == "scene_TheCrazy") {
        ass = engine::SceneManager::loadSceneAsync(levelName);
        co_await engine::waitFor(ass);
        // Back to invalid, so LoadingScroller stops reading a finished load.
        ass = engine::AsyncOperation();
    } else {
        engine::SceneManager::loadScene(levelName);
        ass = engine::AsyncOperation();
    }
    co_await engine::nextFrame();
    // Takes the loading panel away, one frame after the load; a held panel stays.
    removeAllPrefabs();
    startRoutine([this, levelName] { return loadCompleted(levelName); });
}

engine::Routine GameManager::loadCompleted(std::string levelName) {
    if (levelName == "scene_TheCrazy") {
        removeAllPrefabs();
        StateManager::loadingFinished();
        const bool granted = AdMob_Manager::instance && AdMob_Manager::instance->isGrantedPersonalisation;
        // A missing ad manager counts as not granted, so the screen is then shown too.
        if (!granted && PersonalisationManager::instance) PersonalisationManager::instance->ShowAdPersonalisationScreen();
        if (Screen_Manager::Instance) Screen_Manager::Instance->GotoGarage();
        StateManager::levelLoaded = true;
    } else if (levelName == "scene_Main") {
        StateManager::loadingFinished();
        engine::Log::error("DEPRECATED");
    }
    co_await engine::nextFrame();
}

void GameManager::resetStatics() {
    Instance.reset();
    s_playerInGame = false;
    s_playerInGarage = false;
}

void Squizzer::awake() {
    // In the first scene, or once a manager exists, the boot is in order and just the guard goes.
    // Otherwise the root objects are destroyed and scene 0 is loaded.
    if (engine::SceneManager::activeSceneBuildIndex() == 0 || GameManager::Instance) {
        engine::Object::destroyImmediate(gameObject());
        return;
    }
    auto objects = engine::Object::findObjectsOfType<engine::GameObject>(true);
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        if ((*it)->transform()->parent() == nullptr) engine::Object::destroyImmediate(*it);
    }
    // The loop may have destroyed this guard's own object already, so only static calls and locals
    // may be used here.
    engine::SceneManager::loadScene(0);
}

void LoadingScroller::start() {
    slider_ = getComponent<engine::UIProgressBar>();
}

void LoadingScroller::update() {
    // With no pending load the bar keeps its last value.
    if (!GameManager::Instance || !GameManager::Instance->ass.valid() || !slider_) return;
    slider_->setValue(GameManager::Instance->ass.progress());
}
