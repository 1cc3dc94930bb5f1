#pragma once
// CVehicle: the traffic-car kind of world object. The traffic spawner sets
// the body variant and whether the car stands parked, then enables it; a
// race start puts every traffic car back where it began (ResetObject). The
// driving itself belongs to the traffic cars' own component.

#include "engine/math/quaternion.h"
#include "world/c_object.h"

class CVehicle : public engine::ComponentOf<CVehicle, CObject> {
public:
    // -1 a random body variant, otherwise that variant.
    int forceMeshID = -1;
    bool parked = false;

    bool tickedKind() const override { return true; }
    void start() override;
    // Back at the recorded start position and rotation with the body stopped.
    void ResetObject() override;

private:
    engine::Quaternion startWorldRotation_;
};
