#pragma once
// An axis-aligned box in the object's frame; size is the full edge lengths.

#include "engine/physics/collider.h"

namespace engine {

class BoxCollider : public ComponentOf<BoxCollider, Collider> {
public:
    Vector3 size() const { return size_; }
    // Negative edges are taken as their absolute value; non-finite sizes are refused.
    void setSize(Vector3 size);

private:
    void buildShape(physics_detail::ColliderRec& rec, Vector3 scale) const override;
    Vector3 size_{1, 1, 1};
};

}  // namespace engine
