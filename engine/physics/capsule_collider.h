#pragma once
// A capsule along one local axis (direction 0 = x, 1 = y, 2 = z); height is
// the full length including both caps and is never less than the diameter.

#include "engine/physics/collider.h"

namespace engine {

class CapsuleCollider : public ComponentOf<CapsuleCollider, Collider> {
public:
    float radius() const { return radius_; }
    void setRadius(float radius);
    float height() const { return height_; }
    void setHeight(float height);
    int direction() const { return direction_; }
    void setDirection(int axis);

private:
    void buildShape(physics_detail::ColliderRec& rec, Vector3 scale) const override;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace engine
