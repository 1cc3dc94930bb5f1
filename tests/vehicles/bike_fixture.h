#pragma once
// The motorbike tests' ground: the vehicle component fixture (a game manager
// with the player in the game, physics, a fresh store), a flat asphalt
// ground, the basic bike template and the touch-button control scheme. One
// frame of 0.02 s is one physics step followed by one frame step.

#include <cmath>

#include "content/src/vehicles/bike_template.h"
#include "engine/physics/wheel_collider.h"
#include "tests/vehicles/component_fixture.h"
#include "vehicles/bike_control.h"
#include "vehicles/car_main.h"

namespace vehicle_test {

class BikeTest : public ComponentTest {
protected:
    void SetUp() override {
        ComponentTest::SetUp();
        car_template::buildFlatTestGround(3000.0f);
        bike_template::registerBikeTemplates();
        CarMain::accelerometerControls = false;
    }

    // The basic bike, started on the ground and settled on its springs.
    static BikeControl* spawnBike(Vector3 at = {0, 0, 0}, float yaw = 0.0f, int settle = 25) {
        Motorcycle_Controller* mc = spawn(bike_template::kBikeTemplate, at, yaw);
        if (!mc) return nullptr;
        steps(settle);
        return mc->getComponent<BikeControl>();
    }

    // Throttle until the bike does `kmh`; false when it does not within maxSteps.
    static bool reach(BikeControl* bike, float kmh, int maxSteps = 1500) {
        bike->setKey("forward", true, false);
        for (int i = 0; i < maxSteps && bike->speed < kmh; ++i) steps(1);
        bike->setKey("forward", false, false);
        return bike->speed >= kmh;
    }

    // Degrees, positive leaning left, -180..180.
    static float roll(const BikeControl* bike) {
        const float z = bike->transform()->eulerAngles().z;
        return z > 180.0f ? z - 360.0f : z;
    }
    static float heading(const BikeControl* bike) { return bike->transform()->eulerAngles().y; }

    static WheelCollider* front(BikeControl* bike) { return bike->wheels[0].collider.get(); }
    static WheelCollider* rear(BikeControl* bike) { return bike->wheels[1].collider.get(); }
    static Rigidbody* body(BikeControl* bike) { return bike->getComponent<Rigidbody>(); }
};

}  // namespace vehicle_test
