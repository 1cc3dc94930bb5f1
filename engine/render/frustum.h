#pragma once
// A camera's view volume as six planes taken from its view-projection matrix
// (normals point inwards), for culling axis-aligned bounds.

#include <cmath>

#include "engine/math/bounds.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector4.h"

namespace engine {

struct Frustum {
    Vector4 planes[6];

    explicit Frustum(const Matrix4x4& viewProjection) {
        const Matrix4x4& m = viewProjection;
        Vector4 r0 = m.getRow(0), r1 = m.getRow(1), r2 = m.getRow(2), r3 = m.getRow(3);
        auto add = [](Vector4 a, Vector4 b, float s) {
            return Vector4(a.x + s * b.x, a.y + s * b.y, a.z + s * b.z, a.w + s * b.w);
        };
        planes[0] = add(r3, r0, 1);
        planes[1] = add(r3, r0, -1);
        planes[2] = add(r3, r1, 1);
        planes[3] = add(r3, r1, -1);
        planes[4] = add(r3, r2, 1);
        planes[5] = add(r3, r2, -1);
    }

    enum class Overlap { Outside, Partly, Inside };

    bool intersects(const Bounds& b) const {
        for (const Vector4& p : planes) {
            float d = p.x * b.center.x + p.y * b.center.y + p.z * b.center.z + p.w;
            float r = std::fabs(p.x) * b.extents.x + std::fabs(p.y) * b.extents.y + std::fabs(p.z) * b.extents.z;
            if (d + r < 0.0f) return false;
        }
        return true;
    }

    // Inside: every box within these bounds passes intersects(), so a group
    // of them can be taken without testing each.
    Overlap classify(const Bounds& b) const {
        Overlap result = Overlap::Inside;
        for (const Vector4& p : planes) {
            float d = p.x * b.center.x + p.y * b.center.y + p.z * b.center.z + p.w;
            float r = std::fabs(p.x) * b.extents.x + std::fabs(p.y) * b.extents.y + std::fabs(p.z) * b.extents.z;
            if (d + r < 0.0f) return Overlap::Outside;
            if (d - r < 0.0f) result = Overlap::Partly;
        }
        return result;
    }
};

}  // namespace engine
