#pragma once
// Resources by name: object templates (prefabs) and shared assets.
//
// A template is registered as a builder that creates an object tree. The
// builder runs once, on the first load, inside a template context: the objects
// it creates are stored apart from the scene, never active (no awake, no
// ticking, never found by lookups) and survive scene loads. instantiate copies
// them into the scene; the copy's root is active when the template root's own
// flag is.
//
// Assets (meshes, clips, materials, fonts...) are shared objects stored by
// type and name. Loading a missing name logs "Resource not found: <name>"
// and gives null.

#include <functional>
#include <memory>
#include <string>
#include <typeindex>

namespace engine {

class GameObject;

class Resources {
public:
    using TemplateBuilder = std::function<GameObject*()>;

    static void registerTemplate(const std::string& name, TemplateBuilder builder);
    static bool hasTemplate(const std::string& name);
    // The stored template, built on first use; null (logged) when missing.
    static GameObject* load(const std::string& name);
    // load + instantiate at the template's own pose; null when missing.
    static GameObject* instantiate(const std::string& name);
    // True while a template builder runs (objects created go to the template store).
    static bool buildingTemplate();

    template <class T>
    static void registerAsset(const std::string& name, std::shared_ptr<T> asset) {
        registerAssetImpl(typeid(T), name, std::static_pointer_cast<void>(std::move(asset)));
    }
    template <class T>
    static std::shared_ptr<T> loadAsset(const std::string& name) {
        return std::static_pointer_cast<T>(loadAssetImpl(typeid(T), name));
    }

    // Drops every template (destroying the stored trees) and asset.
    static void resetStatics();

private:
    static void registerAssetImpl(std::type_index type, const std::string& name, std::shared_ptr<void> asset);
    static std::shared_ptr<void> loadAssetImpl(std::type_index type, const std::string& name);
};

}  // namespace engine
