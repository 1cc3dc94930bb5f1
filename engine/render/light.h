#pragma once
// A light. The renderer lights with the brightest enabled directional light
// (its forward axis is the way the light travels) plus the ambient colour;
// other light types and shadows are kept as settings only.

#include <vector>

#include "engine/math/color.h"
#include "engine/scene/component.h"

namespace engine {

enum class LightType { Spot, Directional, Point };
enum class LightShadows { None, Hard, Soft };

class Light : public ComponentOf<Light> {
public:
    LightType type = LightType::Directional;
    Color color = Color(1, 1, 1, 1);
    float intensity = 1.0f;
    float range = 10.0f;
    float spotAngle = 30.0f;
    LightShadows shadows = LightShadows::None;
    float shadowStrength = 1.0f;
    int cullingMask = -1;

    Light() = default;
    // A copy (instantiate) registers itself when it is enabled, like any light.
    Light(const Light& o);
    ~Light() override;
    void onEnable() override;
    void onDisable() override;

    // Enabled lights on active objects.
    static const std::vector<Light*>& all();
    // The brightest directional light, or null.
    static Light* mainDirectional();
    static void resetStatics();

private:
    bool registered_ = false;
};

}  // namespace engine
