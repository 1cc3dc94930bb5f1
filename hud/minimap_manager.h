#pragma once
// The minimap: typed marker lists; a marker id is its index within its type's list.

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class MinimapManager : public engine::ComponentOf<MinimapManager> {
public:
    static engine::Handle<MinimapManager> self;

    int markerCount() const { return markerCount_; }
    void ClearAllMarkers() { markerCount_ = 0; }

    void awake() override {
        if (!self) self = this;
    }

    static void resetStatics() { self.reset(); }

private:
    int markerCount_ = 0;
};
