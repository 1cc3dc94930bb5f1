// The road atlas cells, the quad triangles and the section curve.

#include <gtest/gtest.h>

#include <vector>

#include "tests/tools/level_geometry/level_geometry_fixture.h"
#include "tools/level_geometry/lib/road/mc_road_bez.h"
#include "tools/level_geometry/lib/road/road_uvs.h"

using engine::Vector2;
using engine::Vector3;
using RT = RoadUVs::roadTypes;

namespace {

// half picks the part of the cell across its v axis: -1 the lower half, 1 the upper, 0 or 2 the
// whole. width is the share of that part kept, and a negative value mirrors it. c0 to c3 are the
// expected corners in writing order.
struct UVCase {
    const char* what;
    RT cell;
    bool reverse, rotate;
    int half;
    float width;
    Vector2 c0, c1, c2, c3;
};

// A cell's bounds inside its gutter: the cell k along one axis.
float lo(int k) { return 0.3332f * static_cast<float>(k) + RoadUVs::kCellInset; }
float hi(int k) { return 0.3332f * static_cast<float>(k + 1) - RoadUVs::kCellInset; }

TEST(RoadUVsTest, CellsHalvesWidthsAndCornerOrders) {
    const float mid0 = (lo(0) + hi(0)) * 0.5f;  // 0.1666
    // A width of 0.88 drops 0.12 of the cell, shared equally by its two edges.
    const float trim = (hi(0) - lo(0)) * 0.06f;  // each side of a 0.88 width
    // The plain order is low-low, high-low, high-high, low-high. Rotating starts one corner later,
    // reversing two, and both together three. The mirrored lower lane half and the upper half both
    // begin at mid0, so the two halves of a road meet on the same texture line.
    const UVCase cases[] = {
        {"warning, whole", RT::WARNING, false, false, 0, 1, {lo(2), lo(2)}, {hi(2), lo(2)}, {hi(2), hi(2)},
         {lo(2), hi(2)}},
        {"lane, lower half mirrored", RT::LANE_NOLINES, false, false, -1, -1, {lo(1), mid0}, {hi(1), mid0},
         {hi(1), lo(0)}, {lo(1), lo(0)}},
        {"lane, upper half", RT::LANE_NOLINES, false, false, 1, 1, {lo(1), mid0}, {hi(1), mid0}, {hi(1), hi(0)},
         {lo(1), hi(0)}},
        {"centre, 0.88 wide", RT::CENTER, false, false, 0, 0.88f, {lo(2), lo(0) + trim}, {hi(2), lo(0) + trim},
         {hi(2), hi(0) - trim}, {lo(2), hi(0) - trim}},
        {"junction, reversed", RT::JUNCTION, true, false, 0, 1, {hi(1), hi(1)}, {lo(1), hi(1)}, {lo(1), lo(1)},
         {hi(1), lo(1)}},
        {"ground, rotated", RT::GROUND, false, true, 0, 1, {hi(0), lo(2)}, {hi(0), hi(2)}, {lo(0), hi(2)},
         {lo(0), lo(2)}},
        {"plain, rotated and reversed", RT::PLAIN, true, true, 0, 1, {lo(0), hi(1)}, {lo(0), lo(1)}, {hi(0), lo(1)},
         {hi(0), hi(1)}},
        {"split 2 keeps the whole cell", RT::LANE_LINED, false, false, 2, 1, {lo(0), lo(0)}, {hi(0), lo(0)},
         {hi(0), hi(0)}, {lo(0), hi(0)}},
    };
    for (const UVCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Vector2> uv(8);
        EXPECT_EQ(RoadUVs::setUV(4, uv, c.cell, c.reverse, c.rotate, c.half, c.width), 8);
        const Vector2 expected[4] = {c.c0, c.c1, c.c2, c.c3};
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(uv[4 + k].x, expected[k].x, 1e-5f) << "corner " << k;
            EXPECT_NEAR(uv[4 + k].y, expected[k].y, 1e-5f) << "corner " << k;
        }
        for (int k = 0; k < 4; ++k) EXPECT_EQ(uv[k], Vector2(0, 0)) << "entries before the index stay";
    }
}

TEST(RoadUVsTest, IndicesWithoutRoomReturnUnchangedAndWriteNothing) {
    struct Case {
        int index;
        size_t length;
        int expected;
    };
    // -1 is the "no quad" marker; an index at the end or with fewer than four
    // entries left would write past the array.
    const Case cases[] = {{-1, 8, -1}, {8, 8, 8}, {6, 8, 6}, {-5, 8, -5}, {0, 4, 4}};
    // The pair 0 and 4 is the tightest fit that still writes: four entries, and 4 is returned.
    for (const Case& c : cases) {
        // The filler 9 lies outside the atlas range of 0 to 1, so a stray write would show.
        std::vector<Vector2> uv(c.length, Vector2(9, 9));
        EXPECT_EQ(RoadUVs::setUV(c.index, uv, RT::WARNING, false, false, 0, 1), c.expected) << c.index;
        // An unchanged index marks the refused cases; the fitting one is skipped because its
        // entries were written.
        if (c.expected == c.index) {
            for (const Vector2& e : uv) EXPECT_EQ(e, Vector2(9, 9));
        }
    }
}

// Both calls use the same four vertices and differ in the order of each triangle's last two
// indices, which turns the face over. The refused starts are the negative marker, the end of the
// array, and 9, where just three of the six needed entries remain.
TEST(RoadUVsTest, TrianglesFaceOppositeWaysByTheInvertFlag) {
    std::vector<int> tris(12, -7);
    EXPECT_EQ(RoadUVs::setTri(8, 0, tris, true), 6);
    EXPECT_EQ(RoadUVs::setTri(8, 6, tris, false), 12);
    EXPECT_EQ(tris, (std::vector<int>{8, 9, 10, 8, 10, 11, 8, 10, 9, 8, 11, 10}));
    EXPECT_EQ(RoadUVs::setTri(8, -1, tris, true), -1);
    EXPECT_EQ(RoadUVs::setTri(8, 12, tris, true), 12);
    EXPECT_EQ(RoadUVs::setTri(8, 9, tris, true), 9);
    EXPECT_EQ(tris[9], 8) << "a short tail is left as it was";
}

// The second handle is an offset from the end point, so the inner control points are at z = 6 and
// 20 - 6 = 14. That gives C = 3 * 6 = 18, B = 3 * (14 - 6) - 18 = 6 and A = 20 - 18 - 6 = -4.
// Halfway, -0.5 + 1.5 + 9 = 10.
TEST(MCRoadBezTest, DefaultSectionCurveSamplesAndCoefficients) {
    VaroZuva::MCRoadBez curve(Vector3(0, 0, 0), Vector3(0, 0, 6), Vector3(0, 0, -6), Vector3(0, 0, 20));
    const float expected[] = {0, 2.3359f, 4.8125f, 7.3828f, 10, 12.6172f, 15.1875f, 17.6641f, 20};
    for (int i = 0; i <= 8; ++i) {
        const Vector3 p = curve.pointAtTime(static_cast<float>(i) / 8.0f);
        EXPECT_NEAR(p.z, expected[i], 1e-4f) << "sample " << i;
        EXPECT_EQ(p.x, 0.0f);
        EXPECT_EQ(p.y, 0.0f);
        // The curve remembers the last point it evaluated.
        EXPECT_EQ(curve.cached(), p);
    }
    EXPECT_FLOAT_EQ(curve.coefficientA().z, -4);
    EXPECT_FLOAT_EQ(curve.coefficientB().z, 6);
    EXPECT_FLOAT_EQ(curve.coefficientC().z, 18);
}

// Neighbouring sections can meet only if a curve hits its end points exactly. At time 0 the power
// terms vanish, and at 1 they add up to the end point, so the handles cancel out.
TEST(MCRoadBezTest, EndsAreTheEndPointsWhateverTheHandles) {
    VaroZuva::MCRoadBez curve(Vector3(1, 2, 3), Vector3(5, -4, 0), Vector3(-3, 7, 2), Vector3(-8, 1, 9));
    lg_test::expectNear(curve.pointAtTime(0), Vector3(1, 2, 3));
    lg_test::expectNear(curve.pointAtTime(1), Vector3(-8, 1, 9));
    // Moving a field after construction is seen by the next evaluation.
    curve.point2 = Vector3(10, 10, 10);
    lg_test::expectNear(curve.pointAtTime(1), Vector3(10, 10, 10));
}

}  // namespace
