#include "services/admob_manager.h"

#include "engine/core/preferences.h"

engine::Handle<AdMob_Manager> AdMob_Manager::instance;

bool AdMob_Manager::isGrantedPersonalisation() const {
    return engine::PlayerPrefs::getInt("personalisation_granted", 0) > 0;
}
