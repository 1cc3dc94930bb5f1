#pragma once
// CDestroy: debris the grid removes when it resets it, that is 2.28 s after
// its cell left the range (broken parts add it at run time).

#include "world/c_object.h"

class CDestroy : public engine::ComponentOf<CDestroy, CObject> {
public:
    bool tickedKind() const override { return true; }
    // Deferred: the grid may be walking the list this object sits in.
    void ResetObject() override {
        reservedTime = 0.0f;
        engine::Object::destroy(gameObject());
    }
};
