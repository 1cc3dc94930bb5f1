#include "content/src/scene_the_crazy.h"

#include "content/src/city/city.h"
#include "content/src/races/race_tracks.h"
#include "content/src/vehicles/vehicle_props.h"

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
#include "vehicles/cam_smooth_follow.h"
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

    // The ground itself is the city's (buildCityGeometry).
    GameObject* sun = GameObject::create("sun");
    auto* light = sun->addComponent<engine::Light>();
    light->type = engine::LightType::Directional;
    light->intensity = 1.1f;
    sun->transform()->setLocalEulerAngles({50.0f, -30.0f, 0.0f});
}

void buildGarage() {
    GameObject* container = GameObject::create("xx_named_Garage_Container");
    container->transform()->setPosition(kGaragePosition);

    // The first child is the garage set that opening the garage switches on:
    // the turntable stand and the garage's own camera.
    GameObject* set = GameObject::create("garage_set", container->transform());
    const struct {
        const char* name;
        engine::PrimitiveType shape;
        Vector3 position;
        Vector3 scale;
        Color color;
    } props[] = {
        {"garage_turntable", engine::PrimitiveType::Cube, {0, 0.15f, 0}, {6, 0.3f, 6}, Color(0.55f, 0.55f, 0.6f, 1)},
        {"garage_floor", engine::PrimitiveType::Plane, {0, 0, 0}, {3, 1, 3}, Color(0.2f, 0.2f, 0.22f, 1)},
    };
    for (const auto& prop : props) {
        GameObject* object = engine::Primitives::create(prop.shape, prop.name);
        // Placed in the set's own space: the set stands far from the world's origin.
        object->transform()->setParent(set->transform(), false);
        object->transform()->setLocalPosition(prop.position);
        object->transform()->setLocalScale(prop.scale);
        paint(object, prop.color);
    }
    GameObject* lamp = GameObject::create("garage_lamp", set->transform());
    lamp->transform()->setLocalEulerAngles({45.0f, 30.0f, 0.0f});
    lamp->addComponent<engine::Light>()->intensity = 0.6f;

    GameObject* camera = GameObject::create("garage_camera", set->transform());
    camera->transform()->setLocalPosition({0.0f, 3.5f, -10.0f});
    camera->transform()->setLocalEulerAngles({15.0f, 0.0f, 0.0f});
    auto* view = camera->addComponent<engine::Camera>();
    view->depth = 1.0f;
    view->backgroundColor = Color(0.08f, 0.09f, 0.12f, 1.0f);
    view->clearFlags = engine::CameraClearFlags::SolidColor;
    camera->addComponent<GarageCamera>();
    set->setActive(false);
}

void buildCamera() {
    GameObject* rig = GameObject::create("camera_rig");
    rig->transform()->setPosition({0.0f, 4.0f, -10.0f});
    GameObject* camera = GameObject::create("Main Camera", rig->transform());
    camera->setTag("MainCamera");
    camera->addComponent<engine::Camera>()->farClipPlane = 1500.0f;
    camera->addComponent<engine::AudioListener>();
    camera->addComponent<CamEffects>();
    camera->addComponent<CamSmoothFollow>();
}

void buildCityGeometry() { buildCity(); }

// The city places its restore points along its roads; a few points stand in
// only when it placed none, so a vehicle reset always finds one.
void addFallbackRestorePoints() {
    if (!GameObject::findGameObjectsWithTag("Respawn").empty()) return;
    const std::vector<Vector3> points = {{600, 0, 600}, {640, 0, 600}, {560, 0, 600}, {600, 0, 640}, {600, 0, 560}};
    for (size_t i = 0; i < points.size(); ++i) {
        GameObject* point = GameObject::create("restore_point_" + std::to_string(i));
        point->setTag("Respawn");
        point->transform()->setPosition(points[i]);
    }
}

}  // namespace

void registerSceneTheCrazy() {
    // One step per part, so the loading bar moves while the city loads.
    engine::SceneManager::registerScene("scene_TheCrazy", 1,
                                        std::vector<engine::SceneManager::BuildStep>{
                                            buildGround, buildGarage, buildCamera, buildCityGeometry,
                                            addFallbackRestorePoints, vehicle_props::placeVehicleProps,
                                            race_tracks::placeRaces});
}
