#include "world/c_object.h"

#include "world/c_object_manager.h"

void CObject::awake() { CObjectManager::registerObject(this); }

void CObject::onDestroy() { CObjectManager::unregisterObject(this); }
