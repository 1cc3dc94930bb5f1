#pragma once
// PlanarReflection: a mirror-like reflection of the scene in a flat surface
// (wet floors, the garage's polished turntable). Screens that put a preview
// camera or a busy view on screen switch every reflection off for that time
// through the class-wide temporaryDisable, and back on when they leave.
//
// Our renderer draws no reflection yet, so the component holds only that
// switch: a surface that carries it is drawn as a plain surface either way.

#include "engine/scene/component.h"

namespace engine {

class PlanarReflection : public ComponentOf<PlanarReflection> {
public:
    // No reflection renders while set.
    static bool temporaryDisable;

    // Whether this reflection would render this frame.
    bool rendersNow() const { return enabled() && !temporaryDisable; }

    static void resetStatics() { temporaryDisable = false; }
};

}  // namespace engine
