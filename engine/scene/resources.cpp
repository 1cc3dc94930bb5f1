/*
 * Keeps templates and shared assets in tables held by one function-local state. Registering a
 * template only stores its builder; the first load runs it and keeps a handle to the tree, which
 * later loads return and instantiate copies into the scene. A count raised around the builder call
 * is what buildingTemplate reports.
 */
#include "engine/scene/resources.h"

#include <map>

#include "engine/core/log.h"
#include "engine/scene/detail/scene_registry.h"
#include "engine/scene/game_object.h"

namespace engine {

namespace {

// The handle does not own the tree: once that is destroyed, the next load builds again. A builder
// that returned no template is not rerun until its name is registered anew.
struct TemplateEntry {
    Resources::TemplateBuilder builder;
    Handle<GameObject> built;
    bool failed = false;
};

struct ResourceState {
    std::map<std::string, TemplateEntry> templates;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> assets;
    // A count, not a flag, since builders may load other templates: it goes 1, 2, 1, 0, so the
    // outer builder stays in template context.
    int building = 0;
};

ResourceState& rs() {
    static ResourceState s;
    return s;
}

}  // namespace

void Resources::registerTemplate(const std::string& name, TemplateBuilder builder) {
    auto& t = rs().templates[name];
    if (GameObject* old = t.built.get()) SceneRegistry::destroyNow(old, false);
    t = TemplateEntry{std::move(builder), {}, false};
}

bool Resources::hasTemplate(const std::string& name) { return rs().templates.count(name) > 0; }

GameObject* Resources::load(const std::string& name) {
    auto it = rs().templates.find(name);
    if (it == rs().templates.end()) {
        Log::error("Resource not found: " + name);
        return nullptr;
    }
    TemplateEntry& entry = it->second;
    if (GameObject* go = entry.built.get()) return go;
    if (entry.failed || !entry.builder) return nullptr;
    auto builder = entry.builder;  // the builder may register more templates
    GameObject* made = nullptr;
    {
        // Restored even when the builder throws: left raised, every object made
        // afterwards would go to the template store and never tick.
        struct Building {
            Building() { ++rs().building; }
            ~Building() { --rs().building; }
        } building;
        made = builder();
    }
    // The builder may have changed the table, so the earlier reference is not trusted to still
    // name an entry.
    auto again = rs().templates.find(name);
    if (again == rs().templates.end()) return nullptr;
    if (!made || !made->isTemplate()) {
        Log::error("Template \"" + name + "\" did not build an object");
        again->second.failed = true;
        return nullptr;
    }
    again->second.built = Handle<GameObject>(made);
    return made;
}

GameObject* Resources::instantiate(const std::string& name) {
    GameObject* t = load(name);
    return t ? Object::instantiate(t) : nullptr;
}

bool Resources::buildingTemplate() { return rs().building > 0; }

void Resources::registerAssetImpl(std::type_index type, const std::string& name, std::shared_ptr<void> asset) {
    rs().assets[{type, name}] = std::move(asset);
}

// The exact type is part of the key, which is what makes the cast back from void in loadAsset
// valid.
std::shared_ptr<void> Resources::loadAssetImpl(std::type_index type, const std::string& name) {
    auto it = rs().assets.find({type, name});
    if (it == rs().assets.end()) {
        Log::error("Resource not found: " + name);
        return nullptr;
    }
    return it->second;
}

void Resources::resetStatics() {
    for (auto& [name, t] : rs().templates)
        if (GameObject* go = t.built.get()) SceneRegistry::destroyNow(go, false);
    rs().templates.clear();
    rs().assets.clear();
    rs().building = 0;
}

}  // namespace engine
