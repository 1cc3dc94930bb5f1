/*
 * Keeps ground records in the order they were added and finds them by a linear search.
 */
#include "vehicles/ground_materials.h"

std::shared_ptr<GroundMaterial> GroundMaterialManager::add(engine::PhysicMaterialPtr material, float grip,
                                                           float drag, GroundMaterial::SurfaceType type) {
    auto record = std::make_shared<GroundMaterial>();
    record->physicMaterial = std::move(material);
    record->grip = grip;
    record->drag = drag;
    record->surfaceType = type;
    // The table and the caller share this record, so later edits to it show up in lookups.
    groundMaterials.push_back(record);
    return record;
}

GroundMaterialPtr GroundMaterialManager::GetGroundMaterial(const engine::PhysicMaterialPtr& material) const {
    // A null material matches a record that has none.
    for (const auto& record : groundMaterials)
        if (record && record->physicMaterial.get() == material.get()) return record;
    return nullptr;
}
