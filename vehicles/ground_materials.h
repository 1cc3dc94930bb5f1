#pragma once
// The scene's ground-material table: how much grip and drag each surface
// gives a car's tyres, and whether it counts as hard ground (asphalt, kerbs)
// or soft ground (grass, sand) for skids and impact sounds.

#include <memory>
#include <vector>

#include "engine/physics/physic_material.h"
#include "engine/scene/component.h"

struct GroundMaterial {
    enum class SurfaceType { Hard = 0, Soft = 1 };

    // The surface this record describes; a record without one describes
    // ground that has no material.
    engine::PhysicMaterialPtr physicMaterial;
    float grip = 1.0f;
    float drag = 0.0f;
    SurfaceType surfaceType = SurfaceType::Hard;
};

using GroundMaterialPtr = std::shared_ptr<const GroundMaterial>;

class GroundMaterialManager : public engine::ComponentOf<GroundMaterialManager> {
public:
    // Shared records, so a car that cached one keeps a valid record even if
    // the table goes away under it.
    std::vector<std::shared_ptr<GroundMaterial>> groundMaterials;

    std::shared_ptr<GroundMaterial> add(engine::PhysicMaterialPtr material, float grip, float drag,
                                        GroundMaterial::SurfaceType type);
    // The first record whose material is this one (by identity), else null.
    GroundMaterialPtr GetGroundMaterial(const engine::PhysicMaterialPtr& material) const;
};
