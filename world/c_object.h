#pragma once
// The base of placed interactive world objects. The grid (CObjectManager)
// keeps every registered object; the kinds override the hooks they need.

#include "engine/scene/component.h"

class CObject : public engine::ComponentOf<CObject> {
public:
    // Game-time seconds until which a racer has claimed this pickup; 0 when free.
    float reservedTime = 0.0f;
    int lastReservedBy = -1;

    // Back to the state the scene gave the object.
    virtual void RestoreMe() {}
    // Back to the start pose (traffic cars).
    virtual void ResetObject() {}

    void awake() override;
    void onDestroy() override;
};
