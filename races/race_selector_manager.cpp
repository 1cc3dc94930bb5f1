#include "races/race_selector_manager.h"

engine::Handle<RaceSelectorManager> RaceSelectorManager::self;
