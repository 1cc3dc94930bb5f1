#pragma once
// The scene-persistent manager: starts the game, knows whether the player is
// driving or in the garage, keeps the list of UI panels on screen and loads
// scenes behind the loading panel. Its object must survive scene loads: the
// load routine runs on it across the load.

#include <string>
#include <vector>

#include "engine/scene/async_operation.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"
#include "engine/ui/ui_progress_bar.h"

class GameManager : public engine::ComponentOf<GameManager> {
public:
    static engine::Handle<GameManager> Instance;

    // Backed by class-wide flags; they read true only while a manager exists.
    static bool playerInGame() { return Instance && s_playerInGame; }
    static void setPlayerInGame(bool value) { s_playerInGame = value; }
    static bool playerInGarage() { return Instance && s_playerInGarage; }
    static void setPlayerInGarage(bool value) { s_playerInGarage = value; }

    // Panels shown through the manager, in display order (the last is the top).
    std::vector<engine::Handle<engine::GameObject>> activeUIPrefabs;
    // Panels that the last hideAllPrefabs switched off.
    std::vector<engine::Handle<engine::GameObject>> hiddenPrefabs;
    // The pending city load while it runs (invalid otherwise); the loading bar reads it.
    engine::AsyncOperation ass;
    bool stuntsEnabled = false;
    bool combosEnabled = false;

    void displayPrefab(engine::GameObject* panel);
    void hidePrefab(engine::GameObject* panel);
    void hideLastPrefab();
    void hideAllPrefabs();
    void unHideAllPrefabs();
    void removeAllPrefabs();
    bool isListed(const engine::GameObject* panel) const;

    // A held panel stays listed, on and last through every other panel change
    // (hideAllPrefabs, removeAllPrefabs, hideLastPrefab, hidePrefab, another
    // displayPrefab) until it is released. The quit dialog is held while it is
    // open: a screen change under it (the race intro entering play) must not
    // switch it off and leave the world frozen with nothing to close it.
    void holdOnTop(engine::GameObject* panel);
    void releaseHold(engine::GameObject* panel);
    bool isHeld(const engine::GameObject* panel) const;

    void loadScene(const std::string& levelName);

    void awake() override;
    void start() override;

    static void resetStatics();

private:
    // Moves the held panels back to the end of the list, in the order held.
    void keepHeldOnTop();

    std::vector<engine::Handle<engine::GameObject>> heldPrefabs_;

    engine::Routine loadRoutine(std::string levelName);
    engine::Routine loadCompleted(std::string levelName);

    static bool s_playerInGame;
    static bool s_playerInGarage;
};

// The boot guard: a level scene started on its own goes back to the first
// scene, so the game always boots through the managers.
class Squizzer : public engine::ComponentOf<Squizzer> {
public:
    void awake() override;
};

// The bar of the loading panel: follows the pending load.
class LoadingScroller : public engine::ComponentOf<LoadingScroller> {
public:
    void start() override;
    void update() override;

private:
    engine::Handle<engine::UIProgressBar> slider_;
};
