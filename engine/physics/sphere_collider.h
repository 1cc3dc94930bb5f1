#pragma once
// A sphere; under a non-uniform scale the largest axis scale applies.

#include "engine/physics/collider.h"

namespace engine {

class SphereCollider : public ComponentOf<SphereCollider, Collider> {
public:
    float radius() const { return radius_; }
    void setRadius(float radius);

private:
    void buildShape(physics_detail::ColliderRec& rec, Vector3 scale) const override;
    float radius_ = 0.5f;
};

}  // namespace engine
