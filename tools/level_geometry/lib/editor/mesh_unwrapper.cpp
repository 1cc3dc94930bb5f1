/*
 * Writes a second texture-coordinate set by box projection, on request from a road section or
 * through the "UnwrapMesh" message. Both routes end in boxUnwrap, which sorts triangles by the
 * main direction of their normal into six tiles.
 */
#include "tools/level_geometry/lib/editor/mesh_unwrapper.h"

#include <algorithm>
#include <cmath>

#include "tools/level_geometry/lib/road/mc_road.h"

using namespace engine;

namespace level_geometry {

bool boxUnwrap(Mesh& mesh) {
    const auto& v = mesh.vertices();
    const std::vector<int> tris = mesh.triangles();
    if (v.empty() || tris.size() < 3) return false;
    const Bounds& b = mesh.bounds();
    const Vector3 size = b.size();
    // One extent serves all axes, so offsets from the lower corner stay within 0..1 of a tile. The
    // small minimum avoids dividing by zero when all points coincide.
    const float extent = std::max({size.x, size.y, size.z, 1e-4f});
    const Vector3 lo = b.min();
    // Tiles of a 3 x 2 grid: +x, -x, +y, -y, +z, -z.
    const float tileW = 1.0f / 3.0f, tileH = 0.5f;
    std::vector<Vector2> uv2(v.size());
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        const Vector3 a = v[static_cast<size_t>(tris[t])], c1 = v[static_cast<size_t>(tris[t + 1])],
                      c2 = v[static_cast<size_t>(tris[t + 2])];
        const Vector3 n = Vector3::cross(c1 - a, c2 - a);
        const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
        // Ties go to x first, then y.
        int axis = ax >= ay && ax >= az ? 0 : (ay >= az ? 1 : 2);
        const float sign = axis == 0 ? n.x : (axis == 1 ? n.y : n.z);
        // A normal mostly along -y has axis 1 and a negative sign, so tile 3: column 0, row 1,
        // origin (0, 0.5).
        const int tile = axis * 2 + (sign < 0 ? 1 : 0);
        const float ox = static_cast<float>(tile % 3) * tileW, oy = static_cast<float>(tile / 3) * tileH;
        for (size_t k = 0; k < 3; ++k) {
            const Vector3 p = v[static_cast<size_t>(tris[t + k])] - lo;
            float s, r;
            if (axis == 0) { s = p.z; r = p.y; }
            else if (axis == 1) { s = p.x; r = p.z; }
            else { s = p.x; r = p.y; }
            uv2[static_cast<size_t>(tris[t + k])] = {ox + (s / extent) * tileW, oy + (r / extent) * tileH};
        }
    }
    mesh.setUv2(std::move(uv2));
    return true;
}

bool unwrapAwaitingRoad(VaroZuva::MCRoad& road) {
    if (!road.awaitingLightmap || !road.lastMesh) return false;
    boxUnwrap(*road.lastMesh);
    road.awaitingLightmap = false;
    return true;
}

MeshUnwrapper::MeshUnwrapper() { onMessage("UnwrapMesh", &MeshUnwrapper::onUnwrapMesh); }

void MeshUnwrapper::onUnwrapMesh(const MessageArg& arg) {
    // Messages carrying another type or a null mesh are ignored.
    if (const MeshPtr* mesh = arg.get<MeshPtr>(); mesh && *mesh) {
        if (boxUnwrap(**mesh)) ++unwrapped_;
    }
}

}  // namespace level_geometry
