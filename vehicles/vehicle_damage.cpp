/*
 * Dents the car's own mesh copies where impacts land and slides their vertices back during a
 * repair. Enabling subscribes to the controller's impact event and, while there are no targets
 * yet, gathers them with a snapshot of their vertices. Impacts arrive in the car's frame and
 * vertices are stored in mesh space, so a dent converts between the two. Dents and repairs are
 * both measured against the snapshot.
 */
#include "vehicles/vehicle_damage.h"

#include "engine/math/mathf.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "vehicles/vehicle_controller.h"

using namespace engine;

// Copies the settings only. The targets, controller and token stay at their defaults, so a copied
// car gathers its own meshes when enabled and does not dent the source's.
VehicleDamage::VehicleDamage(const VehicleDamage& o)
    : ComponentOf<VehicleDamage>(o), meshes(o.meshes), damageRadius(o.damageRadius), damageScale(o.damageScale),
      maxDisplacement(o.maxDisplacement), minImpactSpeed(o.minImpactSpeed), repairSpeed(o.repairSpeed) {}

void VehicleDamage::collect() {
    targets_.clear();
    // A list set by hand is taken as it is; the wheel test below applies only when the list is
    // empty.
    std::vector<Handle<MeshFilter>> chosen = meshes;
    VehicleController* vc = controller_.get();
    if (chosen.empty()) {
        for (MeshFilter* mf : gameObject()->getComponentsInChildren<MeshFilter>(true)) {
            bool wheel = false;
            if (vc)
                for (const auto& w : vc->wheels) {
                    Transform* t = w.wheelTransform.get();
                    if (t && (mf->transform() == t || mf->transform()->isChildOf(t))) wheel = true;
                }
            if (!wheel) chosen.push_back(mf);
        }
    }
    for (const auto& h : chosen) {
        MeshFilter* mf = h.get();
        if (!mf || !mf->sharedMesh()) continue;
        // The car's own copy: the template's mesh is shared by every car.
        MeshPtr own = mf->mesh();
        targets_.push_back({h, own, own->vertices()});
    }
}

void VehicleDamage::onEnable() {
    VehicleController* vc = getComponent<VehicleController>();
    controller_ = vc;
    if (vc)
        impactToken_ = vc->onImpact.add([this] {
            if (VehicleController* c = VehicleController::current)
                applyDamage(c->localImpactPosition(), c->localImpactVelocity());
        });
    // Gathering again on a later enable would take the dented shape as the undamaged one.
    if (targets_.empty()) collect();
}

void VehicleDamage::onDisable() {
    if (VehicleController* vc = controller_.get()) vc->onImpact.remove(impactToken_);
    impactToken_ = 0;
}

void VehicleDamage::applyDamage(Vector3 localPosition, Vector3 localVelocity) {
    float speed = localVelocity.magnitude();
    // The radius test also guards the division by damageRadius below.
    if (speed < minImpactSpeed || damageRadius <= 0.0f) return;
    Vector3 push = localVelocity * damageScale;
    Transform* root = transform();
    for (Target& t : targets_) {
        MeshFilter* mf = t.filter.get();
        if (!mf || !t.mesh) continue;
        Transform* mt = mf->transform();
        std::vector<Vector3> v = t.mesh->vertices();
        if (v.size() != t.original.size()) continue;
        bool changed = false;
        for (size_t i = 0; i < v.size(); ++i) {
            Vector3 local = root->inverseTransformPoint(mt->transformPoint(v[i]));
            float d = Vector3::distance(local, localPosition);
            if (d >= damageRadius) continue;
            // The push fades linearly to nothing at the radius. At 10 m/s and scale 0.02 the full
            // push is 0.2; a vertex 0.35 from the hit, with radius 0.7, gets half, 0.1.
            float falloff = 1.0f - d / damageRadius;
            Vector3 moved = local + push * falloff;
            Vector3 meshPoint = mt->inverseTransformPoint(root->transformPoint(moved));
            // The limit counts from the original place, not the current one, so repeated hits
            // cannot add up past it: 0.2 out plus 0.1 more the same way ends at 0.25.
            v[i] = t.original[i] + Vector3::clampMagnitude(meshPoint - t.original[i], maxDisplacement);
            changed = true;
        }
        if (changed) {
            t.mesh->setVertices(std::move(v));
            t.mesh->recalculateNormals();
            t.mesh->recalculateBounds();
        }
    }
}

// Only raises the flag; update does the moving, so a dent made meanwhile is pulled back too.
void VehicleDamage::Repair() { repairing_ = true; }

float VehicleDamage::maxDamage() const {
    float worst = 0.0f;
    for (const Target& t : targets_) {
        if (!t.mesh) continue;
        const auto& v = t.mesh->vertices();
        for (size_t i = 0; i < v.size() && i < t.original.size(); ++i)
            worst = mathf::max(worst, Vector3::distance(v[i], t.original[i]));
    }
    return worst;
}

void VehicleDamage::update() {
    if (!repairing_) return;
    float step = repairSpeed * Time::deltaTime();
    bool done = true;
    for (Target& t : targets_) {
        if (!t.mesh) continue;
        std::vector<Vector3> v = t.mesh->vertices();
        if (v.size() != t.original.size()) continue;
        bool changed = false;
        for (size_t i = 0; i < v.size(); ++i) {
            // The exact comparisons rely on moveTowards returning the target itself once it is
            // within one step; otherwise the repair would not end.
            if (v[i] == t.original[i]) continue;
            v[i] = Vector3::moveTowards(v[i], t.original[i], step);
            changed = true;
            if (v[i] != t.original[i]) done = false;
        }
        if (changed) {
            t.mesh->setVertices(std::move(v));
            t.mesh->recalculateNormals();
            t.mesh->recalculateBounds();
        }
    }
    if (done) repairing_ = false;
}
