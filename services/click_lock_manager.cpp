#include "services/click_lock_manager.h"

engine::Handle<ClickLockManager> ClickLockManager::Instance;
