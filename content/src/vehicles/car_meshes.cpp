#include "content/src/vehicles/car_meshes.h"

#include <cmath>
#include <vector>

#include "engine/math/mathf.h"

using namespace engine;

namespace car_meshes {

namespace {

struct Builder {
    std::vector<Vector3> v;
    std::vector<int> t;

    // Triangles are wound clockwise seen from `outward` (the engine's front faces).
    void tri(Vector3 a, Vector3 b, Vector3 c, Vector3 outward) {
        int i = static_cast<int>(v.size());
        v.push_back(a);
        if (Vector3::dot(Vector3::cross(b - a, c - a), outward) >= 0.0f) {
            v.push_back(b);
            v.push_back(c);
        } else {
            v.push_back(c);
            v.push_back(b);
        }
        t.insert(t.end(), {i, i + 1, i + 2});
    }
    void quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 outward) {
        tri(a, b, c, outward);
        tri(a, c, d, outward);
    }
    // Eight corners in box order (bit 0 x, bit 1 y, bit 2 z); faces wound
    // outwards from the solid's centre, so tapered shapes work too.
    void solid(const Vector3 (&p)[8]) {
        Vector3 centre;
        for (const Vector3& q : p) centre += q * 0.125f;
        const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}};
        for (const auto& f : faces) {
            Vector3 mid = (p[f[0]] + p[f[1]] + p[f[2]] + p[f[3]]) * 0.25f;
            quad(p[f[0]], p[f[1]], p[f[2]], p[f[3]], mid - centre);
        }
    }
    // A block from z0 to z1 whose top (at y1) runs from z0t to z1t and is
    // hwTop wide: a cabin with raked screens.
    void taper(float hw, float y0, float z0, float z1, float hwTop, float y1, float z0t, float z1t) {
        const Vector3 p[8] = {{-hw, y0, z0},      {hw, y0, z0},      {-hwTop, y1, z0t}, {hwTop, y1, z0t},
                              {-hw, y0, z1},      {hw, y0, z1},      {-hwTop, y1, z1t}, {hwTop, y1, z1t}};
        solid(p);
    }
    void box(Vector3 mn, Vector3 mx) {
        Vector3 p[8];
        for (int i = 0; i < 8; ++i) p[i] = {i & 1 ? mx.x : mn.x, i & 2 ? mx.y : mn.y, i & 4 ? mx.z : mn.z};
        quad(p[0], p[2], p[3], p[1], Vector3::back);     // z min
        quad(p[4], p[5], p[7], p[6], Vector3::forward);  // z max
        quad(p[0], p[4], p[6], p[2], Vector3::left);     // x min
        quad(p[1], p[3], p[7], p[5], Vector3::right);    // x max
        quad(p[0], p[1], p[5], p[4], Vector3::down);     // y min
        quad(p[2], p[6], p[7], p[3], Vector3::up);       // y max
    }
    MeshPtr build(const char* name) {
        auto mesh = std::make_shared<Mesh>(name);
        mesh->setVertices(std::move(v));
        mesh->setTriangles(std::move(t));
        mesh->recalculateNormals();
        mesh->recalculateBounds();
        return mesh;
    }
};

}  // namespace

MeshPtr body(float width, float length, float bottom, float beltLine, float roof) {
    Builder b;
    float hw = width * 0.5f, hl = length * 0.5f;
    b.box({-hw, bottom, -hl}, {hw, beltLine, hl});
    // Cabin: narrower, from just behind the front axle to ahead of the rear one.
    b.box({-hw * 0.85f, beltLine, -hl * 0.55f}, {hw * 0.85f, roof, hl * 0.25f});
    return b.build("car_body");
}

MeshPtr coupe(float width, float length, float bottom, float beltLine, float roof) {
    Builder b;
    float hw = width * 0.5f, hl = length * 0.5f;
    // A long bonnet sloping to the nose, a short tail and a raked cabin set back.
    b.taper(hw, bottom, -hl, hl, hw, beltLine, -hl, hl * 0.92f);
    b.taper(hw * 0.86f, beltLine, -hl * 0.62f, hl * 0.05f, hw * 0.78f, roof, -hl * 0.45f, -hl * 0.12f);
    return b.build("car_coupe");
}

MeshPtr cabAndBed(float width, float length, float bottom, float beltLine, float roof) {
    Builder b;
    float hw = width * 0.5f, hl = length * 0.5f;
    const float cabBack = -hl * 0.1f;
    const float wall = 0.08f;
    const float bedTop = beltLine + 0.05f;
    // Chassis under everything, the cab over the front half, the bed's floor
    // and three walls behind it.
    b.box({-hw, bottom, -hl}, {hw, beltLine - 0.25f, hl});
    b.box({-hw, beltLine - 0.25f, cabBack}, {hw, beltLine, hl});
    b.taper(hw * 0.92f, beltLine, cabBack, hl * 0.45f, hw * 0.88f, roof, cabBack, hl * 0.3f);
    b.box({-hw, beltLine - 0.25f, -hl}, {-hw + wall, bedTop, cabBack});
    b.box({hw - wall, beltLine - 0.25f, -hl}, {hw, bedTop, cabBack});
    b.box({-hw, beltLine - 0.25f, -hl}, {hw, bedTop, -hl + wall});
    return b.build("car_cab_and_bed");
}

MeshPtr van(float width, float length, float bottom, float beltLine, float roof) {
    Builder b;
    float hw = width * 0.5f, hl = length * 0.5f;
    // One tall box with a short sloping nose.
    b.box({-hw, bottom, -hl}, {hw, beltLine, hl * 0.8f});
    b.taper(hw, bottom, hl * 0.8f, hl, hw, beltLine, hl * 0.8f, hl * 0.9f);
    b.taper(hw * 0.97f, beltLine, -hl, hl * 0.8f, hw * 0.95f, roof, -hl, hl * 0.55f);
    return b.build("car_van");
}

MeshPtr wheel(float radius, float width, int segments) {
    Builder b;
    segments = segments < 6 ? 6 : segments;
    float hw = width * 0.5f;
    Vector3 left(-hw, 0, 0), right(hw, 0, 0);
    for (int i = 0; i < segments; ++i) {
        float a0 = 2.0f * mathf::PI * static_cast<float>(i) / static_cast<float>(segments);
        float a1 = 2.0f * mathf::PI * static_cast<float>(i + 1) / static_cast<float>(segments);
        Vector3 r0(0, std::sin(a0) * radius, std::cos(a0) * radius);
        Vector3 r1(0, std::sin(a1) * radius, std::cos(a1) * radius);
        Vector3 out = (r0 + r1) * 0.5f;
        b.quad(left + r0, right + r0, right + r1, left + r1, out);
        b.tri(left, left + r0, left + r1, Vector3::left);
        b.tri(right, right + r0, right + r1, Vector3::right);
    }
    return b.build("car_wheel");
}

}  // namespace car_meshes
