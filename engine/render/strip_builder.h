#pragma once
// Builds camera-facing ribbons (lines, trails) and billboards into a Mesh,
// wound so that their front faces the camera.

#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "engine/scene/mesh.h"
#include "engine/render/renderer.h"

namespace engine {

struct StripPoint {
    Vector3 position;  // world space
    float width = 0.1f;
    Color color = Color(1, 1, 1, 1);
    float u = 0.0f;    // texture coordinate along the strip
};

// Replaces the mesh's contents with a ribbon through the points (two or more).
void buildStrip(const std::vector<StripPoint>& points, const RenderView& view, Mesh& mesh);

// Appends one camera-facing square of side `size` centred at `centre`.
void appendBillboard(Vector3 centre, float size, float rotationDegrees, Color color, const RenderView& view,
                     std::vector<Vector3>& vertices, std::vector<Vector2>& uv, std::vector<Color>& colors,
                     std::vector<int>& triangles);

// Camera-facing squares gathered for one mesh (particles, flares).
struct BillboardBatch {
    std::vector<Vector3> vertices;
    std::vector<Vector2> uv;
    std::vector<Color> colors;
    std::vector<int> triangles;

    void add(Vector3 centre, float size, float rotationDegrees, Color color, const RenderView& view) {
        appendBillboard(centre, size, rotationDegrees, color, view, vertices, uv, colors, triangles);
    }
    // Replaces the mesh's contents with the batch, which is left empty.
    void moveInto(Mesh& mesh);
};

// The extents of a box after a transform (bounds of transformed meshes).
Bounds transformBounds(const Bounds& local, const Matrix4x4& matrix);

}  // namespace engine
