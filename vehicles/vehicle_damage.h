#pragma once
// The car's damage component: dents the body meshes where the controller's
// impact events hit, and repairs them on request (restores, resets and the
// mission set-up call Repair). Wheels are never dented.

#include <vector>

#include "engine/math/vector3.h"
#include "engine/scene/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class VehicleController;

class VehicleDamage : public engine::ComponentOf<VehicleDamage> {
public:
    // Meshes to dent; empty means every mesh of the car outside its wheels.
    std::vector<engine::Handle<engine::MeshFilter>> meshes;
    float damageRadius = 0.7f;      // m around the impact point
    float damageScale = 0.02f;      // m of dent per m/s of impact speed
    float maxDisplacement = 0.25f;  // m a vertex may move from its original place
    float minImpactSpeed = 2.0f;    // m/s; softer knocks leave no dent
    float repairSpeed = 0.5f;       // m/s at which a repair moves vertices back

    bool isRepairing() const { return repairing_; }
    // Largest distance of any vertex from its undamaged place.
    float maxDamage() const;

    // Starts restoring the undamaged shapes.
    void Repair();
    // Dents from an impact given in the car's frame.
    void applyDamage(engine::Vector3 localPosition, engine::Vector3 localVelocity);

    VehicleDamage() = default;
    VehicleDamage(const VehicleDamage& o);

    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    struct Target {
        engine::Handle<engine::MeshFilter> filter;
        engine::MeshPtr mesh;
        std::vector<engine::Vector3> original;
    };
    void collect();

    std::vector<Target> targets_;
    engine::Handle<VehicleController> controller_;
    int impactToken_ = 0;
    bool repairing_ = false;
};
