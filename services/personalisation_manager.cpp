#include "services/personalisation_manager.h"

engine::Handle<PersonalisationManager> PersonalisationManager::instance;

void PersonalisationManager::ShowAdPersonalisationScreen() {
    ++timesShown;
    if (screen) screen->setActive(true);
}
