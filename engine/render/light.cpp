/*
 * Keeps a process-wide list of enabled lights as non-owning pointers. onEnable adds a light,
 * onDisable and the destructor remove it, and registered_ mirrors membership so that a repeated
 * onEnable does not add it twice.
 */
#include "engine/render/light.h"

#include <algorithm>

namespace engine {
namespace {
// Never destroyed, so a light outliving main can still unregister.
std::vector<Light*>& registry() {
    static auto* lights = new std::vector<Light*>;
    return *lights;
}
}  // namespace

Light::Light(const Light& o)
    : ComponentOf<Light>(o), type(o.type), color(o.color), intensity(o.intensity), range(o.range),
      spotAngle(o.spotAngle), shadows(o.shadows), shadowStrength(o.shadowStrength), cullingMask(o.cullingMask) {}

Light::~Light() {
    if (registered_) std::erase(registry(), this);
}
void Light::onEnable() {
    if (!registered_) registry().push_back(this);
    registered_ = true;
}
void Light::onDisable() {
    if (registered_) std::erase(registry(), this);
    registered_ = false;
}
const std::vector<Light*>& Light::all() { return registry(); }

// On equal intensity the light registered first wins, since the comparison is strict.
Light* Light::mainDirectional() {
    Light* best = nullptr;
    for (Light* l : registry())
        if (l->type == LightType::Directional && (!best || l->intensity > best->intensity)) best = l;
    return best;
}

void Light::resetStatics() {
    // The flags are cleared with the list, so a surviving light can register again on its next
    // onEnable.
    for (Light* l : registry()) l->registered_ = false;
    registry().clear();
}

}  // namespace engine
