#include "core/game_manager.h"

engine::Handle<GameManager> GameManager::Instance;
bool GameManager::s_playerInGame = false;
bool GameManager::s_playerInGarage = false;

void GameManager::resetStatics() {
    Instance.reset();
    s_playerInGame = false;
    s_playerInGarage = false;
}
