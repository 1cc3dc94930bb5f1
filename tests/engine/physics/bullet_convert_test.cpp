// The physics layer's own conversions, against the library's: the rotation
// of a body's basis (written back to its transform every step) and the
// finite check of a body's motion.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "engine/physics/internal/bullet_convert.h"

namespace {

using engine::Quaternion;
using engine::physics_detail::allFinite;
using engine::physics_detail::rotationOf;

TEST(BulletConvertTest, TheRotationOfABasisIsTheLibrarysInEveryBranch) {
    // Small turns (the trace leads), and turns past 120 degrees about each
    // axis and about slanted ones (each diagonal term leads in turn), where
    // the signs of the components are decided.
    struct Case {
        btVector3 axis;
        float degrees;
    };
    const Case cases[] = {
        {{0, 1, 0}, 0.0f},     {{0, 1, 0}, 30.0f},    {{0, 1, 0}, -119.0f}, {{1, 0, 0}, 170.0f},
        {{1, 0, 0}, -175.0f},  {{0, 1, 0}, 150.0f},   {{0, 1, 0}, -179.9f}, {{0, 0, 1}, 160.0f},
        {{0, 0, 1}, -180.0f},  {{1, 1, 0}, 170.0f},   {{0, 1, 1}, -165.0f}, {{1, 0, 1}, 178.0f},
        {{1, 2, 3}, 135.0f},   {{-3, 1, 2}, 200.0f},  {{2, -1, 0.5f}, 90.0f}, {{0.1f, 1, 0.05f}, 359.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "axis " << c.axis.x() << " " << c.axis.y() << " " << c.axis.z()
                                        << ", " << c.degrees << " degrees");
        btMatrix3x3 basis;
        basis.setRotation(btQuaternion(c.axis.normalized(), c.degrees * SIMD_PI / 180.0f));
        btQuaternion library;
        basis.getRotation(library);
        const Quaternion ours = rotationOf(basis);
        EXPECT_NEAR(ours.x, library.x(), 1e-6f);
        EXPECT_NEAR(ours.y, library.y(), 1e-6f);
        EXPECT_NEAR(ours.z, library.z(), 1e-6f);
        EXPECT_NEAR(ours.w, library.w(), 1e-6f);
    }
}

TEST(BulletConvertTest, AnyNonFiniteValueInAnyPlaceFailsTheCheck) {
    const float bad[] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN()};
    const float good[] = {0.0f, -0.0f, 1.0f, FLT_MAX, -FLT_MAX, FLT_MIN, FLT_TRUE_MIN, -FLT_TRUE_MIN};
    float v[13];
    for (float g : good) {
        std::fill(std::begin(v), std::end(v), g);
        EXPECT_TRUE(allFinite(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12])) << g;
    }
    for (float b : bad) {
        for (int at = 0; at < 13; ++at) {
            std::fill(std::begin(v), std::end(v), 1.0f);
            v[at] = b;
            EXPECT_FALSE(allFinite(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12]))
                << b << " at " << at;
        }
    }
}

}  // namespace
