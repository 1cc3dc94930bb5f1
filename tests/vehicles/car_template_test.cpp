// The basic car template as the game loads it by name.

#include "engine/physics/box_collider.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "tests/vehicles/vehicle_fixture.h"
#include "vehicles/vehicle_audio.h"
#include "vehicles/vehicle_damage.h"

namespace vehicle_test {
namespace {

// Registers the car templates, spawns one copy through the fixture and reads the result from the
// vehicle controller down: root components, controller modes, four wheels, then the body mesh.
// Registration has to come first, since the spawn depends on the template being known by name.
// ASSERT guards the pointers and sizes that later lines use, while EXPECT lets the remaining
// checks run on.
TEST_F(VehicleTest, CarTemplateIsASteeringFourWheelCarWithItsPackageComponents) {
    car_template::registerCarTemplates();
    ASSERT_TRUE(Resources::hasTemplate("car_basic"));
    VehicleController* vc = spawnCar({5, 0, 5});
    ASSERT_NE(vc, nullptr);
    GameObject* car = vc->gameObject();
    EXPECT_EQ(car->getComponent<Rigidbody>()->mass(), car_template::kMass);
    EXPECT_NE(car->getComponent<BoxCollider>(), nullptr);
    EXPECT_NE(car->getComponent<VehicleAudio>(), nullptr);
    EXPECT_NE(car->getComponent<VehicleDamage>(), nullptr);
    EXPECT_EQ(vc->spinUpdateRate, VehicleController::UpdateRate::PhysicsStep);
    EXPECT_EQ(vc->wheelPositionMode, VehicleController::PositionMode::Fast);
    // Stops here on a wrong count, because the loop indexes 0 to 3 directly.
    ASSERT_EQ(vc->wheels.size(), 4u);
    const char* names[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
    for (int i = 0; i < 4; ++i) {
        const VehicleController::Wheel& w = vc->wheels[static_cast<size_t>(i)];
        ASSERT_TRUE(w.wheelCollider);
        EXPECT_EQ(w.wheelCollider->gameObject()->name(), names[i]);
        // The copy's own wheels, not the template's.
        EXPECT_TRUE(w.wheelCollider->transform()->isChildOf(car->transform()));
        // The list runs front pair then rear pair, so i = 0 and 1 steer and i = 2 and 3 take the
        // handbrake, while all four drive.
        EXPECT_EQ(w.steer, i < 2);
        EXPECT_TRUE(w.drive);
        EXPECT_EQ(w.handbrake, i >= 2);
        ASSERT_TRUE(w.wheelTransform);
        ASSERT_TRUE(w.caliperTransform);
        EXPECT_TRUE(w.wheelTransform->isChildOf(car->transform()));
        auto* mesh = w.wheelTransform->gameObject()->getComponent<MeshFilter>();
        ASSERT_NE(mesh, nullptr);
        EXPECT_GT(mesh->sharedMesh()->vertexCount(), 0);
        EXPECT_NE(w.wheelTransform->gameObject()->getComponent<MeshRenderer>(), nullptr);
    }
    auto* body = car->transform()->find("Body");
    ASSERT_NE(body, nullptr);
    EXPECT_GT(body->gameObject()->getComponent<MeshFilter>()->sharedMesh()->triangles().size(), 0u);
}

}  // namespace
}  // namespace vehicle_test
