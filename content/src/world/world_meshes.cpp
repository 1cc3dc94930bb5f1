/*
 * Builds the props' geometry as triangle lists and hands each one back as a finished mesh. Every
 * public function fills a local Builder with triangles, quads, boxes and frustums, given as corner
 * points plus, where needed, a rough outward direction from which the winding is settled. The
 * submesh number passed with a shape sorts its triangles into one of two lists, and build() turns
 * these into one or two submeshes. Shapes share no vertices with each other, and build() moves the
 * arrays out, so one Builder makes one mesh.
 */
#include "content/src/world/world_meshes.h"

#include <cmath>
#include <vector>

#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"

using namespace engine;

namespace world_meshes {

namespace {

// Triangles wound clockwise seen from `outward` (the engine's front faces),
// into one of two submeshes.
struct Builder {
    std::vector<Vector3> v;
    // Indices into v, one list per submesh; both lists point into the same vertex array.
    std::vector<int> t[2];

    // Three fresh vertices per triangle, so neighbouring faces can keep separate normals and edges
    // stay hard. The corners may come in either order: if their cross product points away from
    // `outward`, b and c are swapped. `outward` need not be a unit vector or the exact normal, it
    // only has to lie on the right side of the face.
    void tri(Vector3 a, Vector3 b, Vector3 c, Vector3 outward, int sub = 0) {
        const int i = static_cast<int>(v.size());
        v.push_back(a);
        if (Vector3::dot(Vector3::cross(b - a, c - a), outward) >= 0.0f) {
            v.push_back(b);
            v.push_back(c);
        } else {
            v.push_back(c);
            v.push_back(b);
        }
        t[sub].insert(t[sub].end(), {i, i + 1, i + 2});
    }
    // The corners must go round the edge, in either direction, because the split runs along the
    // diagonal a-c. Listing them crosswise would fold the two triangles over each other.
    void quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 outward, int sub = 0) {
        tri(a, b, c, outward, sub);
        tri(a, c, d, outward, sub);
    }
    // mn must be the lower corner on each axis. The outward directions below are fixed, so swapped
    // corners would turn faces inward.
    void box(Vector3 mn, Vector3 mx, int sub = 0) {
        Vector3 p[8];
        // The bits of i pick the corner: 1 takes the far x, 2 the far y, 4 the far z. So p[5] is
        // (mx.x, mn.y, mx.z).
        for (int i = 0; i < 8; ++i) p[i] = {i & 1 ? mx.x : mn.x, i & 2 ? mx.y : mn.y, i & 4 ? mx.z : mn.z};
        quad(p[0], p[2], p[3], p[1], Vector3::back, sub);
        quad(p[4], p[5], p[7], p[6], Vector3::forward, sub);
        quad(p[0], p[4], p[6], p[2], Vector3::left, sub);
        quad(p[1], p[3], p[7], p[5], Vector3::right, sub);
        quad(p[0], p[1], p[5], p[4], Vector3::down, sub);
        quad(p[2], p[6], p[7], p[3], Vector3::up, sub);
    }
    // A cone (or frustum) about y from y0 with radius r0 to y1 with r1.
    void frustum(float y0, float r0, float y1, float r1, int segments, int sub) {
        for (int s = 0; s < segments; ++s) {
            const float a0 = 2.0f * mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
            const float a1 = 2.0f * mathf::PI * static_cast<float>(s + 1) / static_cast<float>(segments);
            const Vector3 d0(std::sin(a0), 0, std::cos(a0)), d1(std::sin(a1), 0, std::cos(a1));
            // Level, although the side slopes; it still lies on the outer side of the face, which
            // is all tri() needs.
            const Vector3 out = (d0 + d1).normalized();
            const Vector3 b0 = d0 * r0 + Vector3(0, y0, 0), b1 = d1 * r0 + Vector3(0, y0, 0);
            const Vector3 c0 = d0 * r1 + Vector3(0, y1, 0), c1 = d1 * r1 + Vector3(0, y1, 0);
            // With r1 near zero c0 and c1 meet at the tip, and a quad would add a triangle without
            // area.
            if (r1 > 1e-4f) quad(b0, b1, c1, c0, out, sub);
            else tri(b0, b1, c0, out, sub);
            // The base is closed by a fan, but the top stays open: a caller with r1 above zero has
            // to cover it.
            tri(Vector3(0, y0, 0), b0, b1, Vector3::down, sub);
        }
    }
    MeshPtr build(const char* name) {
        auto mesh = std::make_shared<Mesh>(name);
        mesh->setVertices(std::move(v));
        // The submesh count follows from what was drawn: one if nothing went into list 1, else
        // two. The materials given to a renderer have to match that count and order.
        if (t[1].empty()) {
            mesh->setTriangles(std::move(t[0]));
        } else {
            mesh->setSubMeshCount(2);
            mesh->setTriangles(std::move(t[0]), 0);
            mesh->setTriangles(std::move(t[1]), 1);
        }
        // Both work from the vertices and triangles, so they come after those are set.
        mesh->recalculateNormals();
        mesh->recalculateBounds();
        return mesh;
    }
};

}  // namespace

MeshPtr picket() {
    Builder b;
    const float half = 2.6f, post = 0.07f, height = 1.1f;
    // Half depths fall from post (0.07) to rail (0.035) to pale (0.02), so no two of their front
    // faces share a plane.
    for (float x : {-half + post, 0.0f, half - post}) b.box({x - post, 0, -post}, {x + post, height, post});
    for (float y : {0.45f, 0.88f}) b.box({-half, y - 0.08f, -0.035f}, {half, y + 0.08f, 0.035f});
    // Pales between the posts, so it reads as a fence from down the street.
    for (int i = 0; i < 12; ++i) {
        // The pales run from x = -2.3 to 2.32; the sixth and seventh, at -0.2 and 0.22, pass
        // either side of the middle post.
        const float x = -half + 0.3f + static_cast<float>(i) * 0.42f;
        b.box({x - 0.05f, 0.15f, -0.02f}, {x + 0.05f, 1.0f, 0.02f});
    }
    return b.build("fence_picket");
}

MeshPtr tree() {
    Builder b;
    // The trunk's open top at 2.2 is hidden inside the lower cone, which is still about 1 m in
    // radius there.
    b.frustum(0.0f, 0.18f, 2.2f, 0.12f, 8, 0);
    b.frustum(1.4f, 1.6f, 3.6f, 0.0f, 10, 1);
    b.frustum(2.6f, 1.2f, 4.6f, 0.0f, 10, 1);
    return b.build("tree");
}

MeshPtr chevronPlate(float width, float length) {
    Builder b;
    const float hw = width * 0.5f, hl = length * 0.5f, top = 0.03f;
    b.box({-hw, 0, -hl}, {hw, top, hl}, 0);
    // Three arrow heads on the plate, raised a hair so they never fight it for depth.
    const float y = top + 0.005f, arm = 0.35f;
    for (int k = 0; k < 3; ++k) {
        // Spreads the heads evenly, the outer two 0.8 m from the plate's ends: a length of 4 gives
        // z = -1.2, 0 and 1.2.
        const float z = -hl + 0.8f + static_cast<float>(k) * (length - 1.6f) / 2.0f;
        for (float side : {-1.0f, 1.0f}) {
            const Vector3 tip(0, y, z + 0.5f), outer(side * (hw - 0.25f), y, z - 0.5f);
            const Vector3 along = (outer - tip).normalized();
            // Half the arm's width, square to the arm. The factor `side` makes the two arms mirror
            // images about x = 0.
            const Vector3 across = Vector3::cross(Vector3::up, along) * (side * arm * 0.5f);
            b.quad(tip - across, outer - across, outer + across, tip + across, Vector3::up, 1);
        }
    }
    return b.build("boost_plate");
}

MeshPtr launchWedge(float width, float length, float pitchDegrees) {
    Builder b;
    const float hw = width * 0.5f;
    // The pad's frame is pitched nose up; the floor of the wedge is level.
    const Quaternion toLocal = Quaternion::inverse(Quaternion::euler(-pitchDegrees, 0, 0));
    // The ground point straight below the raised end, expressed in the pad's frame. For length 4
    // and 30 degrees it is 3.46 m ahead on the level, which becomes (0, -1.73, 3) here.
    const Vector3 groundEnd = toLocal * Vector3(0, 0, length * std::cos(pitchDegrees * mathf::Deg2Rad));
    for (float side : {-1.0f, 1.0f}) {
        const Vector3 x(side * hw, 0, 0);
        b.tri(x, x + Vector3(0, 0, length), x + groundEnd, Vector3(side, 0, 0), 1);
    }
    const Vector3 l0(-hw, 0, 0), r0(hw, 0, 0), l1(-hw, 0, length), r1(hw, 0, length);
    b.quad(l0, l1, r1, r0, Vector3::up, 0);
    // The raised back face, down to the ground.
    const Vector3 lg = l1 + (groundEnd - Vector3(0, 0, length)), rg = r1 + (groundEnd - Vector3(0, 0, length));
    // No face is built for the underside, which rests on the ground.
    b.quad(l1, lg, rg, r1, Vector3::forward, 1);
    return b.build("launch_wedge");
}

MeshPtr ring(float outerRadius, float tube, int segments) {
    Builder b;
    // `tube` is taken inwards from outerRadius, so the hole has radius outerRadius - tube.
    const float inner = outerRadius - tube, hz = tube * 0.5f;
    for (int s = 0; s < segments; ++s) {
        const float a0 = 2.0f * mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
        const float a1 = 2.0f * mathf::PI * static_cast<float>(s + 1) / static_cast<float>(segments);
        const Vector3 d0(std::cos(a0), std::sin(a0), 0), d1(std::cos(a1), std::sin(a1), 0);
        const Vector3 o0 = d0 * outerRadius, o1 = d1 * outerRadius, i0 = d0 * inner, i1 = d1 * inner;
        const Vector3 f(0, 0, hz);
        b.quad(o0 - f, o1 - f, i1 - f, i0 - f, Vector3::back);
        b.quad(o0 + f, o1 + f, i1 + f, i0 + f, Vector3::forward);
        b.quad(o0 - f, o1 - f, o1 + f, o0 + f, d0 + d1);
        // The inner wall faces the axis, hence the negated direction.
        b.quad(i0 - f, i1 - f, i1 + f, i0 + f, -(d0 + d1));
    }
    return b.build("portal_ring");
}

MeshPtr disc(float radius, int sectors) {
    Builder b;
    for (int s = 0; s < sectors; ++s) {
        const float a0 = 2.0f * mathf::PI * static_cast<float>(s) / static_cast<float>(sectors);
        const float a1 = 2.0f * mathf::PI * static_cast<float>(s + 1) / static_cast<float>(sectors);
        const Vector3 p0(std::cos(a0) * radius, std::sin(a0) * radius, 0), p1(std::cos(a1) * radius, std::sin(a1) * radius, 0);
        // Each sector is laid twice, once per side, as a triangle has one front. An even sector
        // count keeps the colours alternating where the last sector meets the first.
        for (Vector3 face : {Vector3::back, Vector3::forward}) b.tri(Vector3::zero, p0, p1, face, s % 2);
    }
    return b.build("portal_disc");
}

MeshPtr roadCone(float height, float radius) {
    Builder b;
    const float foot = radius * 1.35f;
    b.box({-foot, 0, -foot}, {foot, 0.04f, foot}, 0);
    const float bandLow = height * 0.45f, bandHigh = height * 0.65f;
    // One straight taper for all three sections, so they join without a step. For height 0.75 and
    // radius 0.22 the band runs from 0.131 at y = 0.3375 to 0.087 at y = 0.4875.
    auto at = [&](float y) { return radius * (1.0f - y / height) + 0.01f; };
    b.frustum(0.04f, at(0.04f), bandLow, at(bandLow), 12, 0);
    b.frustum(bandLow, at(bandLow), bandHigh, at(bandHigh), 12, 1);
    b.frustum(bandHigh, at(bandHigh), height, 0.0f, 12, 0);
    return b.build("road_cone");
}

MeshPtr coin(float radius, float thickness, int segments) {
    Builder b;
    const float hz = thickness * 0.5f;
    for (int s = 0; s < segments; ++s) {
        const float a0 = 2.0f * mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
        const float a1 = 2.0f * mathf::PI * static_cast<float>(s + 1) / static_cast<float>(segments);
        const Vector3 d0(std::cos(a0), std::sin(a0), 0), d1(std::cos(a1), std::sin(a1), 0);
        const Vector3 f(0, 0, hz);
        b.tri(-f, d0 * radius - f, d1 * radius - f, Vector3::back, 0);
        b.tri(f, d0 * radius + f, d1 * radius + f, Vector3::forward, 0);
        // d0 + d1 points out through the middle of the segment.
        b.quad(d0 * radius - f, d1 * radius - f, d1 * radius + f, d0 * radius + f, d0 + d1, 1);
    }
    return b.build("coin");
}

MeshPtr box(Vector3 size) {
    Builder b;
    b.box(size * -0.5f, size * 0.5f);
    return b.build("box");
}

MeshPtr box(Vector3 min, Vector3 max) {
    Builder b;
    b.box(min, max);
    return b.build("box");
}

MeshPtr boxes(const std::vector<Bounds>& parts, const char* name) {
    Builder b;
    // Overlapping parts are not merged, and all go into submesh 0; an empty list gives a mesh
    // without vertices.
    for (const Bounds& part : parts) b.box(part.min(), part.max());
    return b.build(name);
}

MeshPtr crate(float size, float band) {
    Builder b;
    // The straps stand 1.2 cm out on each side, so a crate of size 1 has bounds of 1.024.
    const float h = size * 0.5f, out = h + 0.012f, hb = band * 0.5f;
    b.box({-h, -h, -h}, {h, h, h}, 0);
    // Two straps crossing over the top, a hair proud of the boards.
    b.box({-out, -out, -hb}, {out, out, hb}, 1);
    b.box({-hb, -out, -out}, {hb, out, out}, 1);
    return b.build("package_crate");
}

MeshPtr star(float outerRadius, float innerRadius, float thickness) {
    Builder b;
    const float hz = thickness * 0.5f;
    const Vector3 f(0, 0, hz);
    Vector3 rim[10];
    for (int i = 0; i < 10; ++i) {
        // The first point straight up.
        const float a = mathf::PI * 0.5f + mathf::PI * static_cast<float>(i) / 5.0f;
        // Tips and notches alternate every 36 degrees, tips at even i.
        const float r = i % 2 == 0 ? outerRadius : innerRadius;
        rim[i] = Vector3(std::cos(a) * r, std::sin(a) * r, 0);
    }
    for (int i = 0; i < 10; ++i) {
        const Vector3 p0 = rim[i], p1 = rim[(i + 1) % 10];
        b.tri(-f, p0 - f, p1 - f, Vector3::back);
        b.tri(f, p0 + f, p1 + f, Vector3::forward);
        // The rim runs counterclockwise seen with x right and y up, so this cross product points
        // out of the star, square to the slanted edge.
        const Vector3 out = Vector3::cross(p1 - p0, Vector3::forward);
        b.quad(p0 - f, p1 - f, p1 + f, p0 + f, out);
    }
    return b.build("package_star");
}

MeshPtr studdedDisc(float radius, float height, int studs) {
    Builder b;
    b.frustum(0.0f, radius, height, radius * 0.85f, 16, 0);
    // The top, and a ring of studs on it.
    b.frustum(height, radius * 0.85f, height + 0.001f, 0.0f, 16, 0);
    // A stud's farthest corner lies at most about 0.72 of the radius out, inside the top's 0.85.
    const float stud = radius * 0.12f, ring = radius * 0.55f;
    for (int i = 0; i < studs; ++i) {
        const float a = 2.0f * mathf::PI * static_cast<float>(i) / static_cast<float>(studs);
        const Vector3 c(std::sin(a) * ring, height, std::cos(a) * ring);
        b.box(c + Vector3(-stud, 0, -stud), c + Vector3(stud, stud * 1.4f, stud), 1);
    }
    // The middle stud is taller than the ring's, and is there even when `studs` is 0.
    b.box({-stud, height, -stud}, {stud, height + stud * 2.0f, stud}, 1);
    return b.build("mine_disc");
}

}  // namespace world_meshes
