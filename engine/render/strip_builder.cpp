/*
 * Makes geometry that faces the camera, as ribbons through a list of points or as single squares,
 * and works out the box around a transformed box. The corners are placed from the view passed in,
 * so the result suits that view and has to be made again when the camera moves. Ribbons replace a
 * mesh's contents directly, while squares pile up in shared arrays that a batch later hands over
 * in one go.
 */
#include "engine/render/strip_builder.h"

#include <cmath>

namespace engine {

// The cross product is the normal of a-b-c; when it points away from the viewer, both triangles
// are reversed together. Either order splits the quad along b-c.
static void addQuad(const std::vector<Vector3>& v, int a, int b, int c, int d, Vector3 towardsViewer,
                    std::vector<int>& tris) {
    // a-b on one edge, c-d on the next; pick the winding that faces the viewer.
    Vector3 n = Vector3::cross(v[b] - v[a], v[c] - v[a]);
    if (Vector3::dot(n, towardsViewer) >= 0.0f) {
        tris.insert(tris.end(), {a, b, c, b, d, c});
    } else {
        tris.insert(tris.end(), {a, c, b, b, c, d});
    }
}

void buildStrip(const std::vector<StripPoint>& points, const RenderView& view, Mesh& mesh) {
    std::vector<Vector3> vertices;
    std::vector<Vector2> uv;
    std::vector<Color> colors;
    std::vector<int> tris;
    // With fewer than two points the mesh is still replaced, and ends up empty.
    if (points.size() >= 2) {
        for (size_t i = 0; i < points.size(); ++i) {
            // The direction at a point runs from its previous to its next neighbour, which bends
            // the ribbon smoothly; an end point stands in for its own missing neighbour.
            Vector3 prev = points[i > 0 ? i - 1 : i].position;
            Vector3 next = points[i + 1 < points.size() ? i + 1 : i].position;
            Vector3 tangent = (next - prev).normalized();
            Vector3 toCamera = (view.position - points[i].position).normalized();
            Vector3 side = Vector3::cross(tangent, toCamera).normalized();
            // The cross product vanishes when the ribbon runs straight at the camera or the
            // neighbours coincide; without a substitute the ribbon would pinch to zero width
            // there.
            if (side.sqrMagnitude() == 0.0f) side = view.right;
            Vector3 half = side * (points[i].width * 0.5f);
            vertices.push_back(points[i].position - half);
            vertices.push_back(points[i].position + half);
            uv.push_back({points[i].u, 0.0f});
            uv.push_back({points[i].u, 1.0f});
            colors.push_back(points[i].color);
            colors.push_back(points[i].color);
        }
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            // Two vertices per point, so the segment from point 1 to point 2 uses vertices 2, 3, 4
            // and 5.
            int a = static_cast<int>(i * 2);
            addQuad(vertices, a, a + 1, a + 2, a + 3, view.position - points[i].position, tris);
        }
    }
    mesh.clear();
    mesh.setVertices(std::move(vertices));
    mesh.setUv(std::move(uv));
    mesh.setColors(std::move(colors));
    mesh.setTriangles(std::move(tris));
}

void appendBillboard(Vector3 c, float size, float rotationDegrees, Color color, const RenderView& view,
                     std::vector<Vector3>& vertices, std::vector<Vector2>& uv, std::vector<Color>& colors,
                     std::vector<int>& triangles) {
    float h = size * 0.5f;
    float s = std::sin(rotationDegrees * mathf::Deg2Rad), co = std::cos(rotationDegrees * mathf::Deg2Rad);
    // Both axes turn by the same angle in the view plane, so the square keeps its shape: at 90
    // degrees right becomes the view's up, and up becomes its left.
    Vector3 right = (view.right * co + view.up * s) * h;
    Vector3 up = (view.up * co - view.right * s) * h;
    int base = static_cast<int>(vertices.size());
    vertices.push_back(c - right - up);
    vertices.push_back(c - right + up);
    vertices.push_back(c + right + up);
    vertices.push_back(c + right - up);
    uv.insert(uv.end(), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    colors.insert(colors.end(), {color, color, color, color});
    // Bottom-left, top-left, top-right is clockwise as the camera sees it.
    triangles.insert(triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void BillboardBatch::moveInto(Mesh& mesh) {
    mesh.clear();
    mesh.setVertices(std::move(vertices));
    mesh.setUv(std::move(uv));
    mesh.setColors(std::move(colors));
    mesh.setTriangles(std::move(triangles));
    // A moved-from vector is valid but its contents are unspecified, so clearing is what
    // guarantees an empty batch.
    vertices.clear();
    uv.clear();
    colors.clear();
    triangles.clear();
}

Bounds transformBounds(const Bounds& local, const Matrix4x4& m) {
    Vector3 c = m.multiplyPoint3x4(local.center);
    Vector3 e = local.extents;
    // Absolute values stop opposite signs from cancelling, so the box encloses every corner.
    // Turned 45 degrees about y, extents of 1 grow to about 1.414 in x and z. Translation affects
    // only the centre.
    Vector3 ext(std::fabs(m(0, 0)) * e.x + std::fabs(m(0, 1)) * e.y + std::fabs(m(0, 2)) * e.z,
                std::fabs(m(1, 0)) * e.x + std::fabs(m(1, 1)) * e.y + std::fabs(m(1, 2)) * e.z,
                std::fabs(m(2, 0)) * e.x + std::fabs(m(2, 1)) * e.y + std::fabs(m(2, 2)) * e.z);
    return Bounds(c, ext * 2.0f);
}

}  // namespace engine
