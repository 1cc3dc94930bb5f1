#include "menus/quib_manager.h"

engine::Handle<QuibManager> QuibManager::self;

bool QuibManager::activeMenus() { return false; }

void QuibManager::resetStatics() { self.reset(); }
