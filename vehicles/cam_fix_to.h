#pragma once
// CamFixTo: pins its object to another transform's pose every frame, after
// all other per-frame work (a camera riding a mount on a vehicle).

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/transform.h"

class CamFixTo : public engine::ComponentOf<CamFixTo> {
public:
    // The transform to copy; nothing happens without one.
    engine::Handle<engine::Transform> Pos;

    void lateUpdate() override;
};
