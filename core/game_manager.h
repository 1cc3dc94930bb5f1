#pragma once
// The scene-persistent manager: starts the game, knows whether the player is
// driving or in the garage, keeps the list of UI panels on screen and loads
// scenes behind the loading panel.

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class GameManager : public engine::ComponentOf<GameManager> {
public:
    static engine::Handle<GameManager> Instance;

    // Backed by class-wide flags; they read true only while a manager exists.
    static bool playerInGame() { return Instance && s_playerInGame; }
    static void setPlayerInGame(bool value) { s_playerInGame = value; }
    static bool playerInGarage() { return Instance && s_playerInGarage; }
    static void setPlayerInGarage(bool value) { s_playerInGarage = value; }

    static void resetStatics();

private:
    static bool s_playerInGame;
    static bool s_playerInGarage;
};
