// Posts, supports and the light objects of a road section.

#include <gtest/gtest.h>

#include "tests/tools/level_geometry/level_geometry_fixture.h"

using namespace engine;
using lg_test::expectNear;
using VaroZuva::MCRoad;

namespace {

class RoadFurnitureTest : public lg_test::LevelGeometryTest {};

// Averages corners first to first + 3 with no bounds check, so callers assert the list or box
// count beforehand. A box stores eight corners, the foot ring and then the top ring: box n has its
// foot at 8n and its top at 8n + 4.
Vector3 centreOf(const MCRoad::Line& corners, size_t first) {
    Vector3 c;
    for (size_t k = 0; k < 4; ++k) c += corners[first + k];
    return c / 4.0f;
}

// Nine samples with a post on each side give 18 boxes, and eight corners a box give 144. Both
// sides share leftPostBottoms; at sample 0 the left post is box 0 and the right post box 1.
TEST_F(RoadFurnitureTest, PostsOnBothSidesStandAtEverySample) {
    MCRoad* road = newRoad();
    road->leftBarrierPosts = road->rightBarrierPosts = true;
    road->updateAll(false);
    EXPECT_EQ(road->numCubes(), 18);
    ASSERT_EQ(road->leftPostBottoms.size(), 144u);
    // Box 1 is the right post of sample 0: foot, then top.
    const Vector3 foot = centreOf(road->leftPostBottoms, 8), top = centreOf(road->leftPostBottoms, 12);
    expectNear(foot, Vector3(1.7f, 0, 0));
    expectNear(top, Vector3(1.7f, 0.25f, 0));
    // Corners in order -A-B, -A+B, +A+B, +A-B with the scratch axes x and z.
    expectNear(road->leftPostBottoms[8], Vector3(1.65f, 0, -0.05f));
    expectNear(road->leftPostBottoms[9], Vector3(1.65f, 0, 0.05f));
    expectNear(road->leftPostBottoms[10], Vector3(1.75f, 0, 0.05f));
    expectNear(road->leftPostBottoms[11], Vector3(1.75f, 0, -0.05f));
    expectNear(centreOf(road->leftPostBottoms, 0), Vector3(-1.7f, 0, 0));
    EXPECT_FALSE(road->hasTempTransform()) << "a full rebuild removes its scratch object";
    EXPECT_EQ(GameObject::find("tempTransform"), nullptr);
}

// The expected samples are those where sample % spacing equals the offset: 3/0 gives 0, 3 and 6. A
// remainder stays below the spacing, so an offset equal to it matches nothing. Spacing 0 becomes
// 1, and an offset above the spacing is cut down to it, which is why 4/9 is stored as 4/4.
TEST_F(RoadFurnitureTest, SupportsFollowSpacingAndOffset) {
    struct Case {
        int spacing, offset;
        std::vector<int> samples;
        int storedSpacing, storedOffset;
    };
    const Case cases[] = {
        {2, 1, {1, 3, 5, 7}, 2, 1},
        {3, 0, {0, 3, 6}, 3, 0},
        {2, 2, {}, 2, 2},       // an offset equal to the spacing places none
        {0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 1, 0},  // corrected and stored back
        {0, 5, {}, 1, 1},
        {4, 9, {}, 4, 4},
    };
    for (const Case& c : cases) {
        MCRoad* road = newRoad();
        road->hasMiddleSupports = true;
        road->middleSupportSpacing = c.spacing;
        road->middleSupportOffset = c.offset;
        road->updateAll(false);
        // Has to stop the test on a mismatch, because the loop below indexes the corners by the
        // expected count.
        ASSERT_EQ(road->numCubes(), static_cast<int>(c.samples.size())) << c.spacing << "/" << c.offset;
        for (size_t k = 0; k < c.samples.size(); ++k) {
            const float z = road->spineSegs[static_cast<size_t>(c.samples[k])].z;
            // The supports are the only boxes on this road, so support k owns corners 8k to 8k +
            // 7.
            expectNear(centreOf(road->leftPostBottoms, k * 8), Vector3(0, -1, z));
            expectNear(centreOf(road->leftPostBottoms, k * 8 + 4), Vector3(0, 0, z));
        }
        EXPECT_EQ(road->middleSupportSpacing, c.storedSpacing);
        EXPECT_EQ(road->middleSupportOffset, c.storedOffset);
    }
}

// With a bank of 20 degrees, a support of length 3 that followed the tilt would shift its foot
// sideways by about 3 * sin 20 = 1.03. The vertical switch has to keep foot and top at the same x
// and put the full 3 into y.
TEST_F(RoadFurnitureTest, VerticalSupportsDropAlongTheObjectsYOnATiltedRoad) {
    MCRoad* road = newRoad();
    road->hasMiddleSupports = true;
    road->middleSupportsVertical = true;
    road->middleSupportHeight = 3;
    road->bankStart = road->_bankEnd = 20;
    road->updateAll(false);
    ASSERT_GE(road->numCubes(), 1);
    const Vector3 top = centreOf(road->leftPostBottoms, 4), foot = centreOf(road->leftPostBottoms, 0);
    EXPECT_NEAR(foot.y, top.y - 3, 1e-4f);
    EXPECT_NEAR(foot.x, top.x, 1e-4f);
}

class RoadLightsTest : public lg_test::LevelGeometryTest {
protected:
    MCRoad* litRoad() {
        MCRoad* road = newRoad();
        road->hasLightsLeft = road->hasLightsRight = true;
        return road;
    }
};

TEST_F(RoadLightsTest, LightsAreCopiesOfTheTemplateOrdered) {
    GameObject* lamp = GameObject::create("Lamp");
    // The template is switched off so that the activeSelf check below shows the copies being
    // activated rather than inheriting its state.
    lamp->setActive(false);
    MCRoad* road = litRoad();
    road->prototypeLight = lamp;
    road->updateAll(false);
    // Samples 1, 3, 5, 7, left before right.
    ASSERT_EQ(road->myLights.size(), 8u);
    EXPECT_EQ(road->lastNumLights, 8);
    for (size_t k = 0; k < 8; ++k) {
        GameObject* light = road->myLights[k].get();
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->name(), "roadLight_Lamp");
        EXPECT_TRUE(light->activeSelf());
        EXPECT_EQ(light->transform()->parent(), road->transform());
        // k / 2 picks the pair and k % 2 the side: k = 5 gives pair 2, so sample 1 + 2 * 2 = 5, on
        // the right at x = 2.
        const float z = road->spineSegs[1 + 2 * (k / 2)].z;
        expectNear(light->transform()->localPosition(), Vector3(k % 2 == 0 ? -2.0f : 2.0f, 0, z));
    }
    // Upright lights face across the road, the two sides opposite ways.
    expectNear(road->myLights[0]->transform()->forward(), Vector3(1, 0, 0));
    expectNear(road->myLights[1]->transform()->forward(), Vector3(-1, 0, 0));
}

TEST_F(RoadLightsTest, ExistingLightsAreKeptUntilTheirNumberChangesOrOneIsDeleted) {
    MCRoad* road = litRoad();
    road->updateAll(false);
    ASSERT_EQ(road->myLights.size(), 8u);
    EXPECT_EQ(road->myLights[0]->name(), "roadLight_blank");
    // A copy of the handle list, kept so that later rebuilds can be compared with these exact
    // objects.
    const auto first = road->myLights;

    // A new template alone keeps the objects.
    road->prototypeLight = GameObject::create("OtherLamp");
    road->updateAll(false);
    EXPECT_EQ(road->myLights, first);

    // One deleted in the scene: all are replaced.
    Object::destroyImmediate(road->myLights[3].get());
    road->updateAll(false);
    ASSERT_EQ(road->myLights.size(), 8u);
    for (size_t k = 0; k < 8; ++k) {
        EXPECT_NE(road->myLights[k], first[k]);
        EXPECT_EQ(road->myLights[k]->name(), "roadLight_OtherLamp");
    }
    // A handle reads false once its object is destroyed, so this shows that the seven untouched
    // lights were removed from the scene too, not merely dropped from the list.
    for (const auto& old : first) EXPECT_FALSE(old);

    // A different count replaces them too.
    road->hasLightsLeft = false;
    road->updateAll(false);
    // One side alone leaves a single light at each of samples 1, 3, 5 and 7.
    EXPECT_EQ(road->myLights.size(), 4u);
}

// On this level, straight road the curve lies directly across from each light, so the expected
// headings equal those of upright lights: +x on the left, -x on the right.
TEST_F(RoadLightsTest, LyingLightsLookAtTheCurve) {
    MCRoad* road = litRoad();
    road->lightsVertical = false;
    road->updateAll(false);
    ASSERT_EQ(road->myLights.size(), 8u);
    expectNear(road->myLights[0]->transform()->forward(), Vector3(1, 0, 0));
    expectNear(road->myLights[1]->transform()->forward(), Vector3(-1, 0, 0));
}

}  // namespace
