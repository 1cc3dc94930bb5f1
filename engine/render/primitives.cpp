/*
 * Builds each mesh by filling plain vertex, normal, uv and index arrays and moving them into a new
 * Mesh. The cube and the quad share addFace(), which derives the winding from the wanted normal;
 * the plane and the sphere lay out a grid of vertices and join neighbours by row arithmetic.
 * create() picks a shape at its default size and puts it on a new game object, with a mesh and
 * material made for that object alone.
 */
#include "engine/render/primitives.h"

#include <array>
#include <cmath>

#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"

namespace engine {
namespace {

// One face of four corners around `centre`, spanned by u and v, wound to face `normal`.
void addFace(Vector3 centre, Vector3 u, Vector3 v, Vector3 normal, std::vector<Vector3>& verts,
             std::vector<Vector3>& normals, std::vector<Vector2>& uvs, std::vector<int>& tris) {
    // The first triangle runs along v and then u, so its cross product points along cross(v, u).
    // If that opposes the normal, negating u mirrors the corners and so reverses the winding of
    // both triangles.
    if (Vector3::dot(Vector3::cross(v, u), normal) < 0.0f) u = -u;
    // Indices count from the vertices already present, so faces can be appended to the same
    // arrays: the cube's second face starts at 4.
    int base = static_cast<int>(verts.size());
    verts.insert(verts.end(), {centre - u - v, centre - u + v, centre + u + v, centre + u - v});
    normals.insert(normals.end(), {normal, normal, normal, normal});
    uvs.insert(uvs.end(), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    tris.insert(tris.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

}  // namespace

MeshPtr Primitives::cube(float size) {
    float h = size * 0.5f;
    std::vector<Vector3> verts, normals;
    std::vector<Vector2> uvs;
    std::vector<int> tris;
    const Vector3 axes[3] = {Vector3::right, Vector3::up, Vector3::forward};
    for (int a = 0; a < 3; ++a) {
        // The other two axes follow in cyclic order: for a = 1 the normal is up, u is forward and
        // v is right. Both are scaled to half the side, because addFace() goes that far each way
        // from the centre.
        Vector3 n = axes[a], u = axes[(a + 1) % 3] * h, v = axes[(a + 2) % 3] * h;
        addFace(n * h, u, v, n, verts, normals, uvs, tris);
        addFace(-n * h, u, v, -n, verts, normals, uvs, tris);
    }
    auto mesh = std::make_shared<Mesh>("Cube");
    mesh->setVertices(std::move(verts));
    mesh->setNormals(std::move(normals));
    mesh->setUv(std::move(uvs));
    mesh->setTriangles(std::move(tris));
    return mesh;
}

MeshPtr Primitives::plane(float size, int cells) {
    // At least one cell, since the vertex positions divide by this count.
    cells = std::max(cells, 1);
    std::vector<Vector3> verts, normals;
    std::vector<Vector2> uvs;
    std::vector<int> tris;
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x) {
            // Fractions from 0 to 1 serve both as uvs and, shifted by a half, as positions: with
            // size 10 and 10 cells, x = 0 lands at -5 and x = 10 at 5.
            float fx = static_cast<float>(x) / cells, fz = static_cast<float>(z) / cells;
            verts.push_back({(fx - 0.5f) * size, 0.0f, (fz - 0.5f) * size});
            normals.push_back(Vector3::up);
            uvs.push_back({fx, fz});
        }
    // A row has one more vertex than it has cells: with 10 cells a row is 11 long, so the cell at
    // x = 2, z = 1 starts at vertex 13.
    int row = cells + 1;
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            int i = z * row + x;
            // Seen from above (+y) with +z away: i, i+row, i+row+1 turns clockwise.
            tris.insert(tris.end(), {i, i + row, i + row + 1, i, i + row + 1, i + 1});
        }
    auto mesh = std::make_shared<Mesh>("Plane");
    mesh->setVertices(std::move(verts));
    mesh->setNormals(std::move(normals));
    mesh->setUv(std::move(uvs));
    mesh->setTriangles(std::move(tris));
    return mesh;
}

MeshPtr Primitives::quad() {
    std::vector<Vector3> verts, normals;
    std::vector<Vector2> uvs;
    std::vector<int> tris;
    addFace(Vector3::zero, Vector3(0.5f, 0, 0), Vector3(0, 0.5f, 0), Vector3::back, verts, normals, uvs, tris);
    // addFace may mirror u; put the uvs back so (0,0) is bottom-left as seen from the front.
    for (size_t i = 0; i < verts.size(); ++i) uvs[i] = Vector2(verts[i].x + 0.5f, verts[i].y + 0.5f);
    auto mesh = std::make_shared<Mesh>("Quad");
    mesh->setVertices(std::move(verts));
    mesh->setNormals(std::move(normals));
    mesh->setUv(std::move(uvs));
    mesh->setTriangles(std::move(tris));
    return mesh;
}

MeshPtr Primitives::sphere(float radius, int segments) {
    // Four segments give two rings, the least that leaves a row of vertices between the poles.
    segments = std::max(segments, 4);
    int rings = segments / 2;
    std::vector<Vector3> verts, normals;
    std::vector<Vector2> uvs;
    std::vector<int> tris;
    for (int r = 0; r <= rings; ++r) {
        float phi = mathf::PI * static_cast<float>(r) / rings;  // 0 at the top
        // The last column repeats the positions of the first, so u can run on to 1 at the seam
        // instead of jumping back to 0 within one strip of triangles.
        for (int s = 0; s <= segments; ++s) {
            float theta = 2.0f * mathf::PI * static_cast<float>(s) / segments;
            Vector3 n(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
            verts.push_back(n * radius);
            normals.push_back(n);
            uvs.push_back({static_cast<float>(s) / segments, 1.0f - static_cast<float>(r) / rings});
        }
    }
    int row = segments + 1;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            int i = r * row + s;
            // a and b are neighbours on one ring, c and d the vertices below them on the next.
            int a = i, b = i + 1, c = i + row, d = i + row + 1;
            // Each triangle wound to face outwards (poles make one of each pair degenerate).
            for (auto [p, q, t] : {std::array<int, 3>{a, b, d}, std::array<int, 3>{a, d, c}}) {
                Vector3 n = Vector3::cross(verts[q] - verts[p], verts[t] - verts[p]);
                // At a pole two corners coincide and the cross product is close to zero, so that
                // triangle covers nothing and has no usable direction to test.
                if (n.sqrMagnitude() < 1e-12f) continue;
                // The sphere is centred on the origin, so the sum of the corners points outwards.
                // A cross product facing against it means the winding is inward, and swapping the
                // last two indices turns it round.
                Vector3 out = verts[p] + verts[q] + verts[t];
                if (Vector3::dot(n, out) >= 0.0f)
                    tris.insert(tris.end(), {p, q, t});
                else
                    tris.insert(tris.end(), {p, t, q});
            }
        }
    auto mesh = std::make_shared<Mesh>("Sphere");
    mesh->setVertices(std::move(verts));
    mesh->setNormals(std::move(normals));
    mesh->setUv(std::move(uvs));
    mesh->setTriangles(std::move(tris));
    return mesh;
}

GameObject* Primitives::create(PrimitiveType type, const std::string& name) {
    MeshPtr mesh;
    std::string defaultName;
    switch (type) {
        case PrimitiveType::Cube: mesh = cube(); defaultName = "Cube"; break;
        case PrimitiveType::Plane: mesh = plane(); defaultName = "Plane"; break;
        case PrimitiveType::Quad: mesh = quad(); defaultName = "Quad"; break;
        case PrimitiveType::Sphere: mesh = sphere(); defaultName = "Sphere"; break;
    }
    GameObject* go = GameObject::create(name.empty() ? defaultName : name);
    go->addComponent<MeshFilter>()->setSharedMesh(mesh);
    go->addComponent<MeshRenderer>()->setSharedMaterial(std::make_shared<Material>("Standard"));
    return go;
}

}  // namespace engine
