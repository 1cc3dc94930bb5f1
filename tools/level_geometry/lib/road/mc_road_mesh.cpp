// Mesh assembly: independent quads (four vertices, two triangles, one atlas
// cell each) for the surface, tunnel, closing faces, boxes and barriers, and
// the separate trigger mesh on its child object.

#include <bit>

#include "engine/physics/mesh_collider.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "tools/level_geometry/lib/editor/mesh_names.h"
#include "tools/level_geometry/lib/editor/mesh_targets.h"
#include "tools/level_geometry/lib/road/mc_road.h"

using namespace engine;

namespace VaroZuva {

namespace {

// Running indices into arrays sized once, before anything is written.
struct QuadWriter {
    std::vector<Vector3> vertices;
    std::vector<Vector2> uvs;
    std::vector<int> triangles;
    int vert = 0, uv = 0, tri = 0;

    // A quad takes four vertices, four UVs and six indices, so 10 quads reserve 40, 40 and 60
    // entries.
    QuadWriter(size_t quads) : vertices(quads * 4), uvs(quads * 4), triangles(quads * 6) {}

    // The corners must run round the edge of the quad, not across it. Swapping the walk direction
    // or changing invert turns the face over.
    void quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, bool invert, RoadUVs::roadTypes cell, bool rotate,
              bool reverse = false, int half = 0, float width = 1.0f) {
        // Quads beyond the reserved number are dropped, so a count that is too low loses the last
        // faces written, and one that is too high leaves zeroed triangles at the end. Keep the
        // counts in step with the loops that write.
        if (static_cast<size_t>(vert) + 4 > vertices.size()) return;
        vertices[static_cast<size_t>(vert)] = a;
        vertices[static_cast<size_t>(vert) + 1] = b;
        vertices[static_cast<size_t>(vert) + 2] = c;
        vertices[static_cast<size_t>(vert) + 3] = d;
        uv = RoadUVs::setUV(uv, uvs, cell, reverse, rotate, half, width);
        tri = RoadUVs::setTri(vert, tri, triangles, invert);
        // Advanced last: setTri needs the index of this quad's first vertex.
        vert += 4;
    }
};

// The eight long faces and four end faces of a barrier-shaped box, from its
// lower and upper edge lines (line 0 inner, line 1 outer).
void barrierFaces(QuadWriter& w, bool left, bool right, const MCRoad::LineList& lb, const MCRoad::LineList& lt,
                  const MCRoad::LineList& rb, const MCRoad::LineList& rt, int n, RoadUVs::roadTypes cell,
                  bool rotate) {
    // One long face spanned between two edge lines, with its winding and its side.
    struct Face {
        const MCRoad::Line* A;
        const MCRoad::Line* B;
        bool invert;
        bool isLeft;
    };
    // Per side these are bottom, top, inner and outer face. The right side is a mirror image, so
    // its faces need the opposite winding: three change the flag, while the inner one swaps its
    // two lines (rt, rb instead of lb, lt), which has the same effect. The addresses of both lines
    // are taken for both sides, so each list needs two lines even when its side is off.
    const Face faces[8] = {
        {&lb[0], &lb[1], false, true}, {&lt[0], &lt[1], true, true},  {&lb[0], &lt[0], true, true},
        {&lb[1], &lt[1], false, true}, {&rb[0], &rb[1], true, false}, {&rt[0], &rt[1], false, false},
        {&rt[0], &rb[0], true, false}, {&rb[1], &rt[1], true, false},
    };
    for (const Face& f : faces) {
        if (f.isLeft ? !left : !right) continue;
        // A quad joins a sample to the one before it. With n = 11 that is 10 per face, 40 for a
        // side's four faces, and 42 with its two end faces, the same 4 * (n - 1) + 2 the callers
        // reserve.
        for (int k = 1; k < n; ++k) {
            const auto K = static_cast<size_t>(k);
            w.quad((*f.A)[K - 1], (*f.B)[K - 1], (*f.B)[K], (*f.A)[K], f.invert, cell, rotate);
        }
    }
    // Goes round the cross-section at sample k: lower inner, upper inner, upper outer, lower
    // outer. The start and end of a side look in opposite directions, and so do left and right,
    // hence the four alternating flags below.
    auto endFace = [&](const MCRoad::LineList& lower, const MCRoad::LineList& upper, size_t k, bool invert) {
        w.quad(lower[0][k], upper[0][k], upper[1][k], lower[1][k], invert, cell, rotate);
    };
    const auto last = static_cast<size_t>(n - 1);
    if (left) endFace(lb, lt, 0, false);
    if (right) endFace(rb, rt, 0, true);
    if (left) endFace(lb, lt, last, true);
    if (right) endFace(rb, rt, last, false);
}

}  // namespace

// Rebuilds the whole road mesh from the rows and side lines: checks that the rows fit the
// settings, counts the quads, writes them group by group, installs the mesh and then rebuilds the
// trigger object. The counting section and the numbered writing steps test the same switches and
// must change together.
void MCRoad::updateMesh(bool) {
    if (DISABLE_UPDATES) return;
    if (!checkSettings()) return;
    const int n = lengthSegs + 1;
    // S is the number of quads across the road. A row has one point more, because the centre line
    // point is shared: with one segment in each of the eight groups, S is 8 and a row has 9
    // points.
    const int S = numSegs_GroundLeft + numSegs_SidewalkLeft + numSegs_LaneLeft + numSegs_CenterLeft +
                  numSegs_CenterRight + numSegs_LaneRight + numSegs_SidewalkRight + numSegs_GroundRight;
    // Rows from older settings (fewer samples, or other line counts) would
    // not fill the arrays sized for these ones.
    const auto rowsMatch = [&] {
        // The row count is tested first, so with n above zero front() is not taken from an empty
        // list.
        return static_cast<int>(strips.size()) == n && static_cast<int>(strips.front().size()) == S + 1;
    };
    if (!rowsMatch()) generateStrips();
    // If the rows still do not fit after rebuilding, the mesh already on the object stays.
    if (!rowsMatch()) return;

    const int F = (n - 1) * S;
    const int T = hasTunnel ? numTunnelSegments : 0;
    // Read after generateStrips, which may run updateSides and so change both the box count and
    // the tunnel lines.
    const int K = numCubes_;
    // Tunnel lines built for another segment count leave the tunnel out of this mesh instead of
    // being indexed past their end.
    const bool tunnelReady = hasTunnel && static_cast<int>(tunnelStrips.size()) == T;

    // Sizes in quads: surface, underside, start face, end face, barriers, tunnel, boxes.
    size_t quads = static_cast<size_t>(F);
    if (addBottom) quads += static_cast<size_t>(n - 1);
    if (addCaps) quads += 1;
    if (addEndCaps) quads += 1;
    const size_t barrierQuads = static_cast<size_t>(4 * (n - 1) + 2);
    if (barrierLeft) quads += barrierQuads;
    if (barrierRight) quads += barrierQuads;
    // Inner and outer wall take 2 * (n - 1) * T quads and the rings closing both ends 2 * T,
    // together 2 * n * T. With n = 11 and T = 8 that is 160 + 16 = 176.
    if (tunnelReady) quads += static_cast<size_t>(2 * n * T);
    quads += static_cast<size_t>(6 * K);

    const double seconds = level_geometry::secondsSinceNameEpoch();
    auto mesh = std::make_shared<Mesh>();
    // A rebuilt mesh is a new object under the old name; a timed name is made just for the first
    // one.
    if (lastMesh) {
        mesh->name = lastMesh->name;
        lastMesh.reset();
    } else {
        mesh->name = level_geometry::timedMeshName("road_", seconds);
    }

    QuadWriter w(quads);
    const int GL = numSegs_GroundLeft, SL = numSegs_SidewalkLeft, LL = numSegs_LaneLeft, CL = numSegs_CenterLeft;
    const int CR = numSegs_CenterRight, LR = numSegs_LaneRight, SR = numSegs_SidewalkRight;
    // Running column limits from left to right. Take sidewalks of 2 segments and 1 for each other
    // group: the limits are 1, 3, 4, 5, 6, 7, 9. Column 0 is ground, 1 and 2 sidewalk, 3 lane, 4
    // and 5 centre, 6 lane, 7 and 8 sidewalk, 9 ground. With raised sidewalks, columns 2 and 7,
    // next to the lanes, become the steps.
    const int e1 = GL, e2 = e1 + SL, e3 = e2 + LL, e4 = e3 + CL, e5 = e4 + CR, e6 = e5 + LR, e7 = e6 + SR;

    // 1. Surface.
    for (int r = 0; r + 1 < n; ++r) {
        const Line& row = strips[static_cast<size_t>(r)];
        const Line& next = strips[static_cast<size_t>(r + 1)];
        for (int c = 0; c + 1 < static_cast<int>(row.size()); ++c) {
            const auto C = static_cast<size_t>(c);
            const Vector3 a = row[C], b = next[C], cc = next[C + 1], d = row[C + 1];
            // The order of the tests matters. Ground comes first because a side without sidewalk
            // has e6 equal to e7, and that column must not be taken for a step. Steps come before
            // the general sidewalk test, which would also match them. Left and right lanes get
            // widths of opposite sign, and the two centre halves differ in the reverse flag.
            if (c < e1 || c >= e7)
                w.quad(a, b, cc, d, true, skin_Ground, skinRotate_Ground, false, 0, skinWidth_Ground);
            else if ((c == e2 - 1 && leftSidewalkRaised) || (c == e6 && rightSidewalkRaised))
                w.quad(a, b, cc, d, true, skin_Step, skinRotate_Step, false, 0, skinWidth_Step);
            else if (c <= e2 - 1 || c >= e6)
                w.quad(a, b, cc, d, true, skin_Sidewalk, skinRotate_Sidewalk, false, 0, skinWidth_Sidewalk);
            else if (c < e3)
                w.quad(a, b, cc, d, true, skin_Lane, skinRotate_Lane, false, skinDouble_Lane ? 0 : -1, -skinWidth_Lane);
            else if (c >= e5)
                w.quad(a, b, cc, d, true, skin_Lane, skinRotate_Lane, false, skinDouble_Lane ? 0 : 1, skinWidth_Lane);
            else if (c < e4)
                w.quad(a, b, cc, d, true, skin_Center, skinRotate_Center, false, 0, skinWidth_Center);
            else
                w.quad(a, b, cc, d, true, skin_Center, skinRotate_Center, true, 0, skinWidth_Center);
        }
    }

    // 2. Tunnel.
    if (tunnelReady) {
        for (int j = 0; j < T; ++j) {
            const Line& Ij = tunnelStrips[static_cast<size_t>(j)];
            const Line& Ij1 = tunnelStrips[static_cast<size_t>((j + 1) % T)];
            const Line& Oj = tunnelStripsOuter[static_cast<size_t>(j)];
            const Line& Oj1 = tunnelStripsOuter[static_cast<size_t>((j + 1) % T)];
            for (int k = 0; k + 1 < n; ++k) {
                const auto k0 = static_cast<size_t>(k), k1 = k0 + 1;
                w.quad(Ij[k0], Ij1[k0], Ij1[k1], Ij[k1], false, skin_tunnel, rotateTunnelSkin);
                w.quad(Oj[k0], Oj1[k0], Oj1[k1], Oj[k1], true, skin_tunnel, rotateTunnelSkin);
            }
            const auto last = static_cast<size_t>(n - 1);
            // Closes the wall thickness between inner and outer ring at the first and last sample.
            w.quad(Ij[0], Oj[0], Oj1[0], Ij1[0], false, skin_tunnel, rotateTunnelSkin);
            w.quad(Ij[last], Oj[last], Oj1[last], Ij1[last], true, skin_tunnel, rotateTunnelSkin);
        }
    }

    const size_t L = strips[0].size() - 1;
    // 3. Underside.
    if (addBottom) {
        for (int r = 0; r + 1 < n; ++r) {
            const Line& row = strips[static_cast<size_t>(r)];
            const Line& next = strips[static_cast<size_t>(r + 1)];
            // One flat quad per step from the leftmost to the rightmost point, whatever the
            // profile between them. The corners run as on the surface, but invert is opposite, so
            // it faces the other way.
            w.quad(row[0], next[0], next[L], row[L], false, skin_bottomCaps, rotateCapsSkin);
        }
    }
    // 4 and 5. Start and end faces (a single-point row has none to span).
    if (addCaps && L >= 1) {
        const Line& row = strips.front();
        // A single quad through the two outermost points on each side; the points between them are
        // not followed. The end face below walks the same corners in reverse to look the other
        // way.
        w.quad(row[1], row[0], row[L], row[L - 1], false, skin_bottomCaps, rotateCapsSkin);
    }
    if (addEndCaps && L >= 1) {
        const Line& row = strips.back();
        w.quad(row[0], row[1], row[L - 1], row[L], false, skin_bottomCaps, rotateCapsSkin);
    }
    // 6. Boxes.
    for (int k = 0; k < K && static_cast<size_t>(k * 8 + 8) <= leftPostBottoms.size(); ++k) {
        // Points 0 to 3 are the lower square and 4 to 7 the upper one, both in appendBox's corner
        // order. Box 2 starts at point 16. The loop condition leaves out a box whose eight points
        // are not all there.
        const Vector3* p = &leftPostBottoms[static_cast<size_t>(k * 8)];
        w.quad(p[0], p[1], p[2], p[3], false, skin_cubes, rotateCubesSkin);
        w.quad(p[4], p[5], p[6], p[7], true, skin_cubes, rotateCubesSkin);
        w.quad(p[0], p[4], p[7], p[3], true, skin_cubes, rotateCubesSkin);
        w.quad(p[2], p[6], p[5], p[1], true, skin_cubes, rotateCubesSkin);
        w.quad(p[1], p[5], p[4], p[0], true, skin_cubes, rotateCubesSkin);
        w.quad(p[3], p[7], p[6], p[2], true, skin_cubes, rotateCubesSkin);
    }
    // 7. Barriers.
    if ((barrierLeft || barrierRight) && leftBarrierBottoms.size() == 2 && rightBarrierBottoms.size() == 2)
        barrierFaces(w, barrierLeft, barrierRight, leftBarrierBottoms, leftBarrierTops, rightBarrierBottoms,
                     rightBarrierTops, n, skin_barrier, rotateBarrierSkin);

    // Taken before the vertices are moved into the mesh, after which the writer's vector no longer
    // holds them.
    const int vertexCount = static_cast<int>(w.vertices.size());
    mesh->setVertices(std::move(w.vertices));
    mesh->setTriangles(std::move(w.triangles));
    mesh->setUv(std::move(w.uvs));
    mesh->recalculateNormals(60.0f);
    mesh->recalculateBounds();

    if (GameObject* go = gameObject()) level_geometry::setGeneratedMesh(*go, mesh);
    lastMesh = mesh;
    // The face and triangle figures cover just the road surface, while the vertex figure counts
    // the whole mesh. With n = 11 and S = 8 there are 80 faces and 160 triangles.
    lastNumFaces = F;
    lastNumTris = 2 * F;
    lastNumVerts = vertexCount;
    if (doLightmap) updateLightmap();

    buildTriggerObject(seconds);
}

// Builds the side boxes as a mesh on an object of their own, using the barrier face layout on the
// trigger lines. With both sides off, the old object is destroyed, unless the reference points at
// the section itself.
void MCRoad::buildTriggerObject(double seconds) {
    GameObject* go = gameObject();
    if (!useSideColliderLeft && !useSideColliderRight) {
        if (GameObject* old = triggerObject.get(); old && old != go) Object::destroyImmediate(old);
        return;
    }
    // Without trigger lines an existing trigger object is left as it is.
    if (rightTriggerBottoms.size() != 2 || leftTriggerBottoms.size() != 2) return;
    const int n = lengthSegs + 1;
    const size_t perSide = static_cast<size_t>(4 * (n - 1) + 2);
    QuadWriter w(perSide * ((useSideColliderLeft ? 1 : 0) + (useSideColliderRight ? 1 : 0)));
    barrierFaces(w, useSideColliderLeft, useSideColliderRight, leftTriggerBottoms, leftTriggerTops,
                 rightTriggerBottoms, rightTriggerTops, n, skin_trigger, rotateTriggerSkin);
    auto mesh = std::make_shared<Mesh>();
    mesh->setVertices(std::move(w.vertices));
    mesh->setTriangles(std::move(w.triangles));
    mesh->name = level_geometry::timedMeshName("trig_ ", seconds);
    mesh->setUv(std::move(w.uvs));
    mesh->recalculateBounds();
    mesh->recalculateNormals();

    GameObject* trig = triggerObject.get();
    // The section's own object cannot carry the trigger: its road mesh and
    // solid collider would be swapped for the trigger boxes.
    if (!trig || trig == go) {
        trig = GameObject::create("road_trigger");
        triggerObject = trig;
    }
    MeshCollider* collider = level_geometry::setGeneratedMesh(*trig, mesh);
    // The mask's chosen layer, not its bits read as a number: picking "Water"
    // (bit 4, value 16) must not put the trigger on layer 16.
    trig->setLayer(sideColliderLayer.value ? std::countr_zero(sideColliderLayer.value) : 0);
    trig->setTag(sideColliderTag);
    collider->setIsTrigger(sideColliederTrigger);
    trig->transform()->setLocalScale(sideColliderScale);
    auto* renderer = trig->getComponent<MeshRenderer>();
    if (!renderer) renderer = trig->addComponent<MeshRenderer>();
    // This switches drawing alone; the collider does not depend on it.
    renderer->setEnabled(renderSideCollider);
    if (go && trig != go) {
        trig->transform()->setParent(go->transform());
        // The trigger lines are in the same space as the road mesh, so the child needs the
        // section's position and rotation for its boxes to line up with the road.
        trig->transform()->setPositionAndRotation(go->transform()->position(), go->transform()->rotation());
        if (auto* own = go->getComponent<Renderer>()) renderer->setSharedMaterial(own->sharedMaterial());
    }
}

}  // namespace VaroZuva
