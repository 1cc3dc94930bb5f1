// The catalogue cars on the flat test ground, each driven by the vehicle
// component's own input: each pulls away to most of its top speed, holds a
// full-lock turn at speed on its wheels, and brakes to a stop.

#include "tests/vehicles/component_fixture.h"

namespace vehicle_test {
namespace {

class CatalogueHandlingTest : public ComponentTest {
protected:
    void SetUp() override {
        ComponentTest::SetUp();
        car_template::buildFlatTestGround(3000.0f);
    }
};

TEST_F(CatalogueHandlingTest, EveryCatalogueCarAcceleratesTurnsUprightAndStops) {
    const struct {
        const char* car;
        float topSpeed;  // m/s, the template's
    } cars[] = {{"car_1", 30}, {"car_2", 34}, {"car_3", 29}, {"car_4", 35}, {"car_5", 38},
                {"car_6", 27}, {"car_7", 33}, {"car_9", 26}};
    float z = -1400.0f;
    for (const auto& c : cars) {
        Motorcycle_Controller* car = spawn(c.car, {0, 0, z});
        ASSERT_NE(car, nullptr) << c.car;
        car->getComponent<CarMain>()->setEnabled(false);
        auto drive = [&](int n, float speed, float steer, float brake) {
            for (int i = 0; i < n; ++i) {
                car->setValues(speed, steer, brake, 0);
                steps(1);
            }
        };
        drive(500, 1, 0, 0);  // 10 s
        const float reached = car->getForwardSpeed();
        EXPECT_GT(reached, 0.8f * c.topSpeed) << c.car;
        drive(200, 1, 1, 0);  // 4 s of full lock at speed
        EXPECT_GT(car->transform()->up().y, 0.8f) << c.car << " in the turn";
        EXPECT_TRUE(car->isGrounded()) << c.car << " in the turn";
        drive(400, 0, 0, 1);
        EXPECT_LT(car->body->velocity().magnitude(), 0.5f) << c.car << " braking";
        EXPECT_GT(car->transform()->up().y, 0.95f) << c.car;
        Object::destroyImmediate(car->gameObject());
        z += 300.0f;
    }
}

}  // namespace
}  // namespace vehicle_test
