/*
 * Blends one surface value of two touching materials into one number. The larger enum value picks
 * the mode, so swapping the surfaces changes nothing.
 */
#include "engine/physics/physic_material.h"

#include <algorithm>

namespace engine {

float PhysicMaterial::combine(float a, PhysicMaterialCombine modeA, float b, PhysicMaterialCombine modeB) {
    switch (std::max(modeA, modeB)) {
        case PhysicMaterialCombine::Minimum: return std::min(a, b);
        case PhysicMaterialCombine::Multiply: return a * b;
        case PhysicMaterialCombine::Maximum: return std::max(a, b);
        case PhysicMaterialCombine::Average: break;
    }
    return 0.5f * (a + b);
}

}  // namespace engine
