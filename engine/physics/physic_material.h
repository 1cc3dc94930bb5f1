#pragma once
// Surface properties shared by colliders. Materials are compared by identity
// (the same shared object), which is how the game's ground-material tables
// look a surface up; two materials with equal numbers are still different.

#include <memory>
#include <string>

namespace engine {

enum class PhysicMaterialCombine { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };

class PhysicMaterial {
public:
    PhysicMaterial() = default;
    explicit PhysicMaterial(std::string name) : name(std::move(name)) {}

    std::string name;
    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;
    float bounciness = 0.0f;
    PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
    PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;

    static std::shared_ptr<PhysicMaterial> create(std::string name = {}) {
        return std::make_shared<PhysicMaterial>(std::move(name));
    }

    // Combines two surfaces' values: the higher-ranked mode of the two wins
    // (Average < Minimum < Multiply < Maximum).
    static float combine(float a, PhysicMaterialCombine modeA, float b, PhysicMaterialCombine modeB);
};

using PhysicMaterialPtr = std::shared_ptr<PhysicMaterial>;

}  // namespace engine
