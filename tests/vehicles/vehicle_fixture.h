/*
 * Clears engine, physics, random and vehicle state before each test and again after it, so that no
 * static carries over to the next one. A test then spawns a car, writes its inputs straight into
 * the VehicleController and moves time on by whole frames, so results depend on the number of
 * steps and not on real time.
 */
#pragma once
// A fresh engine with physics for each test, the basic car template and the
// flat test ground. One frame of 0.02 s is one fixed step.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "content/src/vehicles/car_template.h"
#include "engine/core/log.h"
#include "engine/math/random.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/game_object.h"
#include "engine/scene/object.h"
#include "engine/scene/resources.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "vehicles/motorcycle_controller.h"
#include "vehicles/vehicle_controller.h"

namespace vehicle_test {

using namespace engine;

class VehicleTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    // The physics world is installed last, into an engine whose statics are already cleared; a
    // derived SetUp() has to run this before it builds its scene.
    static void reset() {
        Engine::resetForTests();
        Physics::resetStatics();
        Random::resetStatics();
        VehicleController::resetStatics();
        Motorcycle_Controller::resetStatics();
        PhysicsWorld::install();
    }

    static void steps(int n) {
        for (int i = 0; i < n; ++i) Engine::runFrame(0.02f);
    }

    static VehicleController* spawnCar(Vector3 position = {0, 0, 0}, float yaw = 0.0f) {
        car_template::registerCarTemplates();
        // Relies on the registration above to find the template; a failed load gives the caller
        // null.
        GameObject* original = Resources::load(car_template::kCarTemplate);
        if (!original) return nullptr;
        GameObject* car = Object::instantiate(original, position, Quaternion::euler(0, yaw, 0));
        return car->getComponent<VehicleController>();
    }

    // Writes all four inputs each time, so drive(vc, 1) also lets go of both brakes and centres
    // the steering.
    static void drive(VehicleController* vc, float throttle, float brake = 0.0f, float steer = 0.0f,
                      float handbrake = 0.0f) {
        vc->throttleInput = throttle;
        vc->brakeInput = brake;
        vc->steerInput = steer;
        vc->handbrakeInput = handbrake;
    }

    // The car's up axis against the world's: 1 upright, 0 on its side.
    static float uprightness(VehicleController* vc) { return Vector3::dot(vc->transform()->up(), Vector3::up); }

    static bool finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
    static bool finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
};

}  // namespace vehicle_test
