#pragma once
// The base of pooled objects: a pooled object is reused, so it must put
// itself back into its initial state each time it is handed out.

#include "engine/scene/component.h"

class Poolable : public engine::ComponentOf<Poolable> {
public:
    virtual void resetPoolable() {}
};
