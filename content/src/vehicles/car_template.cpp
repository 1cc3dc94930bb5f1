/*
 * Builds a drivable four-wheeled car and a flat stretch of asphalt to drive it on, both assembled
 * in code from engine components. The car builder is registered under a template name and returns
 * the root object, while the ground builder is called directly. The controller takes its wheels as
 * a list of records, each tying a wheel collider to the transforms that show it. The list and the
 * tuning figures are therefore filled in before the controller is validated.
 */
#include "content/src/vehicles/car_template.h"

#include "content/src/vehicles/car_meshes.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physic_material.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/scene/game_object.h"
#include "engine/scene/resources.h"
#include "engine/scene/transform.h"
#include "vehicles/ground_materials.h"
#include "vehicles/vehicle_audio.h"
#include "vehicles/vehicle_controller.h"
#include "vehicles/vehicle_damage.h"

using namespace engine;

namespace car_template {

namespace {

// The material is new on each call, so objects that share a mesh, such as the four wheels, still
// have a colour of their own.
void addMesh(GameObject* object, MeshPtr mesh, Color color) {
    object->addComponent<MeshFilter>()->setSharedMesh(std::move(mesh));
    auto* renderer = object->addComponent<MeshRenderer>();
    auto material = std::make_shared<Material>("Standard");
    material->setColor(color);
    renderer->setSharedMaterial(material);
}

GameObject* buildCar() {
    GameObject* car = GameObject::create(kCarTemplate);
    auto* body = car->addComponent<Rigidbody>();
    body->setMass(kMass);
    body->setAngularDrag(0.05f);
    // The body box sits clear of the ground on the suspension.
    auto* chassis = car->addComponent<BoxCollider>();
    // With a height of 0.66 this spans y 0.45 to 1.11, matching the shell below, whose chassis
    // runs from 0.45 to a belt line of 1.1.
    chassis->setCenter({0.0f, 0.78f, 0.0f});
    chassis->setSize({1.8f, 0.66f, 4.2f});

    GameObject* shell = GameObject::create("Body", car->transform());
    addMesh(shell, car_meshes::body(1.8f, 4.2f, 0.45f, 1.1f, 1.55f), Color(0.8f, 0.15f, 0.1f, 1.0f));

    MeshPtr wheelMesh = car_meshes::wheel(kWheelRadius, 0.24f);
    auto* vc = car->addComponent<VehicleController>();
    // The order matters: indices 0 and 1 are the front wheels, which steer, and 2 and 3 the rear
    // ones, which take the handbrake.
    const char* names[4] = {"FL", "FR", "RL", "RR"};
    const Vector3 at[4] = {{-0.8f, 0.5f, 1.35f}, {0.8f, 0.5f, 1.35f}, {-0.8f, 0.5f, -1.35f}, {0.8f, 0.5f, -1.35f}};
    for (int i = 0; i < 4; ++i) {
        GameObject* w = GameObject::create(std::string("Wheel") + names[i], car->transform());
        w->transform()->setLocalPosition(at[i]);
        auto* wc = w->addComponent<WheelCollider>();
        wc->setRadius(kWheelRadius);
        wc->setMass(20.0f);
        wc->setSuspensionDistance(0.25f);
        wc->setSuspensionSpring(JointSpring{35000.0f, 4500.0f, 0.5f});

        // Hub at the top of the travel, the visible wheel beside it (siblings).
        GameObject* caliper = GameObject::create(std::string("Caliper") + names[i], car->transform());
        caliper->transform()->setLocalPosition(at[i]);
        GameObject* mesh = GameObject::create(std::string("WheelMesh") + names[i], car->transform());
        // Half of the 0.25 m travel below the hub: 0.5 - 0.125 = 0.375, which puts the underside
        // of a 0.34 m wheel at 0.035 as built.
        mesh->transform()->setLocalPosition(at[i] - Vector3(0.0f, 0.125f, 0.0f));
        addMesh(mesh, wheelMesh, Color(0.1f, 0.1f, 0.1f, 1.0f));

        VehicleController::Wheel wheel;
        wheel.wheelCollider = wc;
        wheel.wheelTransform = mesh->transform();
        wheel.caliperTransform = caliper->transform();
        wheel.steer = i < 2;
        wheel.drive = true;
        wheel.brake = true;
        wheel.handbrake = i >= 2;
        vc->wheels.push_back(wheel);
    }
    // Steering and wheel placement run only with these two settings.
    vc->spinUpdateRate = VehicleController::UpdateRate::PhysicsStep;
    vc->wheelPositionMode = VehicleController::PositionMode::Fast;
    vc->centerOfMassMode = VehicleController::CenterOfMassMode::Parametric;
    vc->centerOfMassPosition = 0.5f;
    vc->centerOfMassHeightOffset = -0.1f;
    vc->maxSpeedForward = kTopSpeed;
    vc->maxSpeedReverse = 12.0f;
    // Per wheel, so four wheels give 8000 N, about 6.7 m/s2 on 1200 kg.
    vc->maxDriveForce = kDriveForce;
    vc->maxBrakeForce = 3000.0f;
    vc->maxSteerAngle = 35.0f;
    vc->validate();

    car->addComponent<VehicleAudio>();
    car->addComponent<VehicleDamage>();
    return car;
}

}  // namespace

void registerCarTemplates() { Resources::registerTemplate(kCarTemplate, buildCar); }

GameObject* buildFlatTestGround(float size) {
    GameObject* ground = GameObject::create("TestGround");
    // The box is 1 m thick, so centring it at -0.5 brings its top to y = 0; the visible plane,
    // raised 0.5 from here, lies on that same level.
    ground->transform()->setPosition({0.0f, -0.5f, 0.0f});
    auto asphalt = PhysicMaterial::create("asphalt");
    auto* box = ground->addComponent<BoxCollider>();
    box->setSize({size, 1.0f, size});
    box->setSharedMaterial(asphalt);
    GameObject* surface = GameObject::create("TestGroundSurface", ground->transform());
    surface->transform()->setLocalPosition({0.0f, 0.5f, 0.0f});
    addMesh(surface, Primitives::plane(size, 10), Color(0.3f, 0.3f, 0.32f, 1.0f));
    auto* table = ground->addComponent<GroundMaterialManager>();
    // This has to be the same material object that the box carries, since the table entry refers
    // to the surface by it.
    table->add(asphalt, 1.0f, 0.0f, GroundMaterial::SurfaceType::Hard);
    return ground;
}

}  // namespace car_template
