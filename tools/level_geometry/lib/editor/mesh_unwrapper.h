#pragma once
// The editor side of lightmap unwrapping. MeshUnwrapper receives "UnwrapMesh"
// (sent by the building generator with its new mesh), and unwrapAwaitingRoad
// serves a road section that set awaitingLightmap; both write a second
// texture-coordinate set by box projection: each triangle is projected along
// the axis its normal is closest to, and the six axis directions get their
// own tile of the unit square, so faces of different sides never overlap
// (faces of the same side may).
//
// The set is for lightmap baking done outside the game: the renderer reads
// only the first set, so the city, built at start-up, asks for no unwrap.

#include "engine/scene/mesh.h"
#include "engine/scene/component.h"

namespace VaroZuva {
class MCRoad;
}

namespace level_geometry {

// Writes uv2 of the mesh; an empty mesh is left as it is. Returns whether it wrote.
bool boxUnwrap(engine::Mesh& mesh);

// Unwraps a road section's mesh when the section asked for it, and clears the request.
bool unwrapAwaitingRoad(VaroZuva::MCRoad& road);

class MeshUnwrapper : public engine::ComponentOf<MeshUnwrapper> {
public:
    MeshUnwrapper();
    MeshUnwrapper(const MeshUnwrapper& other) = default;

    int unwrapped() const { return unwrapped_; }

private:
    void onUnwrapMesh(const engine::MessageArg& arg);
    int unwrapped_ = 0;
};

}  // namespace level_geometry
