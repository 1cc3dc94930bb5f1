#include "engine/scene/object.h"

#include "engine/scene/detail/scene_registry.h"
#include "engine/scene/scene_manager.h"

namespace engine {

namespace {
int g_nextInstanceId = 0;
}

Object::Object() : block_(std::make_shared<detail::HandleBlock>(detail::HandleBlock{this})), instanceId_(++g_nextInstanceId) {}

Object::Object(const Object&) : Object() {}

Object::~Object() {
    // An object freed without going through destroy (a component never
    // attached) still must not leave live handles behind.
    if (block_) block_->object = nullptr;
}

void Object::destroy(Object* object, float delay) { SceneRegistry::scheduleDestroy(object, delay); }

void Object::destroyImmediate(Object* object) {
    if (!object) return;
    if (auto* go = dynamic_cast<GameObject*>(object))
        SceneRegistry::destroyNow(go);
    else if (auto* c = dynamic_cast<Component*>(object))
        SceneRegistry::destroyNow(c);
}

void Object::dontDestroyOnLoad(Object* object) { SceneManager::dontDestroyOnLoad(object); }

}  // namespace engine
