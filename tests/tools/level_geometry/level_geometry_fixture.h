#pragma once
// Shared by the level geometry tests: a clean scene and a log capture per
// test, and small helpers to read a section's lines.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/log.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "tools/level_geometry/lib/road/mc_road.h"

namespace lg_test {

class LevelGeometryTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::resetForTests();
        engine::Log::setConsoleOutput(false);
        log = std::make_unique<engine::LogCapture>();
    }
    void TearDown() override {
        log.reset();
        engine::Engine::resetForTests();
        engine::Log::setConsoleOutput(true);
    }

    // A section with the component's defaults on a fresh object, not yet built.
    static VaroZuva::MCRoad* newRoad(const std::string& name = "rd_RoadSection_0") {
        return engine::GameObject::create(name)->addComponent<VaroZuva::MCRoad>();
    }

    std::unique_ptr<engine::LogCapture> log;
};

inline void expectNear(engine::Vector3 actual, engine::Vector3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
}

}  // namespace lg_test
