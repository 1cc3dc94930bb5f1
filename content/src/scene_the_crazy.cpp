#include "content/src/scene_the_crazy.h"

#include <vector>

#include "core/game_manager.h"
#include "engine/audio/audio_listener.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/transform.h"
#include "vehicles/cam_effects.h"
#include "vehicles/garage_camera.h"

using engine::Color;
using engine::GameObject;
using engine::Vector3;

namespace {

// Far from the city, so the garage set is never seen from the streets.
const Vector3 kGaragePosition{0.0f, 0.0f, -600.0f};

void paint(GameObject* object, Color color) {
    if (auto* renderer = object->getComponent<engine::MeshRenderer>()) renderer->material()->setColor(color);
}

void buildGround() {
    // The boot guard: the city started without the managers goes back to the first scene.
    GameObject::create("boot_guard")->addComponent<Squizzer>();

    GameObject* ground = engine::Primitives::create(engine::PrimitiveType::Plane, "ground");
    ground->transform()->setLocalScale({100.0f, 1.0f, 100.0f});
    paint(ground, Color(0.32f, 0.36f, 0.3f, 1.0f));

    GameObject* sun = GameObject::create("sun");
    auto* light = sun->addComponent<engine::Light>();
    light->type = engine::LightType::Directional;
    light->intensity = 1.1f;
    sun->transform()->setLocalEulerAngles({50.0f, -30.0f, 0.0f});
}

void buildGarage() {
    GameObject* container = GameObject::create("xx_named_Garage_Container");
    container->transform()->setPosition(kGaragePosition);

    // The first child is the garage set that opening the garage switches on.
    GameObject* stand = engine::Primitives::create(engine::PrimitiveType::Cube, "garage_turntable");
    stand->transform()->setParent(container->transform());
    stand->transform()->setLocalPosition({0.0f, 0.1f, 0.0f});
    stand->transform()->setLocalScale({6.0f, 0.2f, 6.0f});
    paint(stand, Color(0.55f, 0.55f, 0.6f, 1.0f));
    GameObject* floor = engine::Primitives::create(engine::PrimitiveType::Plane, "garage_floor");
    floor->transform()->setParent(stand->transform());
    floor->transform()->setLocalScale({4.0f, 1.0f, 4.0f});
    paint(floor, Color(0.2f, 0.2f, 0.22f, 1.0f));

    GameObject* camera = GameObject::create("garage_camera", stand->transform());
    camera->transform()->setLocalPosition({0.0f, 12.0f, -40.0f});
    camera->transform()->setLocalEulerAngles({10.0f, 0.0f, 0.0f});
    camera->addComponent<engine::Camera>()->depth = 1.0f;
    camera->addComponent<GarageCamera>();
    stand->setActive(false);
}

void buildRestorePointsAndCamera() {
    const std::vector<Vector3> points = {{0, 0, 0}, {40, 0, 0}, {-40, 0, 0}, {0, 0, 40}, {0, 0, -40}};
    for (size_t i = 0; i < points.size(); ++i) {
        GameObject* point = GameObject::create("restore_point_" + std::to_string(i));
        point->setTag("Respawn");
        point->transform()->setPosition(points[i]);
    }

    GameObject* rig = GameObject::create("camera_rig");
    rig->transform()->setPosition({0.0f, 4.0f, -10.0f});
    GameObject* camera = GameObject::create("Main Camera", rig->transform());
    camera->setTag("MainCamera");
    camera->addComponent<engine::Camera>()->farClipPlane = 1500.0f;
    camera->addComponent<engine::AudioListener>();
    camera->addComponent<CamEffects>();
}

void buildCity() {
    // CITY GEOMETRY CALL POINT: the city's generated roads and buildings are added here.
}

}  // namespace

void registerSceneTheCrazy() {
    // One step per part, so the loading bar moves while the city loads.
    engine::SceneManager::registerScene("scene_TheCrazy", 1,
                                        std::vector<engine::SceneManager::BuildStep>{
                                            buildGround, buildGarage, buildRestorePointsAndCamera, buildCity});
}
