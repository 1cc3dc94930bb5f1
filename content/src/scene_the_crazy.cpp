#include "content/src/scene_the_crazy.h"

#include "content/src/city/city.h"
#include "content/src/city/city_dressing.h"
#include "content/src/hud/hud_city.h"
#include "content/src/menus/level_pictures.h"
#include "content/src/missions/missions.h"
#include "content/src/races/race_tracks.h"
#include "content/src/traffic/traffic.h"
#include "content/src/world/world_objects.h"
#include "content/src/world/world_packages.h"
#include "content/src/vehicles/vehicle_props.h"

#include <cmath>
#include <vector>

#include "core/game_manager.h"
#include "engine/audio/audio_listener.h"
#include "engine/math/mathf.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/render/skid_marks.h"
#include "engine/render/texture.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/transform.h"
#include "services/ias_handler.h"
#include "tools/level_geometry/runtime/material_switcher.h"
#include "vehicles/blur_control.h"
#include "vehicles/cam_effects.h"
#include "vehicles/cam_fix_to.h"
#include "vehicles/cam_smooth_follow.h"
#include "vehicles/camera_keys.h"
#include "vehicles/camera_switch.h"
#include "vehicles/copy_to_screen_rt.h"
#include "vehicles/garage_camera.h"
#include "vehicles/scene_cameras.h"

using engine::Color;
using engine::GameObject;
using engine::Vector3;

namespace {

// Far from the city, so the garage set is never seen from the streets.
const Vector3 kGaragePosition{0.0f, 0.0f, -600.0f};
// Degrees: the garage camera's rest angle round the turntable (the garage
// screen's defaultOrbit).
constexpr float kGarageOrbit = 217.0f;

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

    // The city's advert board: it shows no advert, it only raises its flag
    // once its update time has passed.
    GameObject::create("ias_billboard")->addComponent<IAS_Billboard>();
}

// Behind the turntable, as the garage camera sees it: a city skyline far
// off, and between the two a plane that blurs it (the up and down arrows, or
// W and S, set how much).
void buildGarageBackdrop(GameObject* set) {
    // Turned to face the garage camera's rest pose: it orbits the turntable
    // and rests at kGarageOrbit degrees, looking across the turntable along
    // this heading (from +z towards +x).
    GameObject* backdrop = GameObject::create("garage_backdrop", set->transform());
    const float orbit = kGarageOrbit * engine::mathf::Deg2Rad;
    const float heading = std::atan2(-std::cos(orbit), -std::sin(orbit)) * engine::mathf::Rad2Deg;
    backdrop->transform()->setLocalEulerAngles({0.0f, heading, 0.0f});
    const struct {
        float x, width, height, depth;
        Color color;
    } towers[] = {
        {-19, 5, 13, 30, Color(0.35f, 0.45f, 0.7f, 1)}, {-13, 4, 21, 34, Color(0.9f, 0.75f, 0.35f, 1)},
        {-8, 6, 10, 28, Color(0.7f, 0.3f, 0.3f, 1)},    {-2, 4, 25, 36, Color(0.4f, 0.75f, 0.8f, 1)},
        {3, 5, 15, 30, Color(0.95f, 0.95f, 0.9f, 1)},   {9, 4, 19, 33, Color(0.45f, 0.7f, 0.35f, 1)},
        {14, 6, 12, 29, Color(0.8f, 0.5f, 0.8f, 1)},    {20, 4, 23, 35, Color(0.95f, 0.6f, 0.2f, 1)},
    };
    for (const auto& tower : towers) {
        GameObject* object = engine::Primitives::create(engine::PrimitiveType::Cube, "garage_skyline");
        object->transform()->setParent(backdrop->transform(), false);
        object->transform()->setLocalPosition({tower.x, tower.height * 0.5f, tower.depth});
        object->transform()->setLocalScale({tower.width, tower.height, 4});
        paint(object, tower.color);
        object->getComponent<engine::MeshRenderer>()->material()->setShader("Unlit/Color");
    }
    GameObject* blur = engine::Primitives::create(engine::PrimitiveType::Quad, "garage_blur_backdrop");
    blur->transform()->setParent(backdrop->transform(), false);
    blur->transform()->setLocalPosition({0, 12, 12});
    blur->transform()->setLocalScale({60, 24, 1});
    auto material = std::make_shared<engine::Material>("FX/BlurPlane");
    material->setColor(Color(0.85f, 0.9f, 1.0f, 1));
    blur->getComponent<engine::MeshRenderer>()->setSharedMaterial(material);
    blur->addComponent<BlurControl>();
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
        // Box the preview vehicle stands on, in the prop's own units.
        Vector3 colliderCentre;
        Vector3 colliderSize;
    } props[] = {
        {"garage_turntable", engine::PrimitiveType::Cube, {0, 0.15f, 0}, {6, 0.3f, 6}, Color(0.55f, 0.55f, 0.6f, 1),
         {0, 0, 0}, {1, 1, 1}},
        {"garage_floor", engine::PrimitiveType::Plane, {0, 0, 0}, {3, 1, 3}, Color(0.2f, 0.2f, 0.22f, 1),
         {0, -0.05f, 0}, {10, 0.1f, 10}},
    };
    for (const auto& prop : props) {
        GameObject* object = engine::Primitives::create(prop.shape, prop.name);
        // Placed in the set's own space: the set stands far from the world's origin.
        object->transform()->setParent(set->transform(), false);
        object->transform()->setLocalPosition(prop.position);
        object->transform()->setLocalScale(prop.scale);
        paint(object, prop.color);
        auto* box = object->addComponent<engine::BoxCollider>();
        box->setCenter(prop.colliderCentre);
        box->setSize(prop.colliderSize);
    }
    set->transform()->find("garage_turntable")->gameObject()->addComponent<GRCamRotate>();
    buildGarageBackdrop(set);
    GameObject* lamp = GameObject::create("garage_lamp", set->transform());
    lamp->transform()->setLocalEulerAngles({45.0f, 30.0f, 0.0f});
    lamp->addComponent<engine::Light>()->intensity = 0.6f;

    // The garage screen stands its preview vehicle here: the height the
    // first car's root rests at on its wheels, on the turntable's top.
    GameObject* spawn = GameObject::create("named_turntable_spawnpoint", set->transform());
    spawn->transform()->setLocalPosition({0.0f, 0.265f, 0.0f});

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

// The spectator views V steps through, in that order: each an inactive root
// camera with the component that moves it and a negative overlay for B.
struct SpectatorRow {
    const char* name;
    void (*addMover)(GameObject*);
};
const SpectatorRow kSpectators[CameraKeys::kViewCount] = {
    {"spectator_orbit", [](GameObject* go) { go->addComponent<CamMouseOrbit>(); }},
    {"spectator_follow",
     [](GameObject* go) {
         auto* follow = go->addComponent<CamSmoothLookAtFromPos>();
         // From the car's follow point, a little further back and up.
         follow->positionZ = -4.0f;
         follow->positionY = 0.5f;
     }},
    {"spectator_rear", [](GameObject* go) { go->addComponent<CamFixTo>(); }},
    {"spectator_drone", [](GameObject* go) { go->addComponent<CamSmoothLookAt>(); }},
    {"spectator_free", [](GameObject* go) { go->addComponent<CamFreeView>(); }},
};

constexpr float kFarClip = 1500.0f;
constexpr float kGameFieldOfView = 54.4f;

// The game camera is a root: the chase moves it through its kinematic body,
// and the interior view sets its world pose straight from the dashboard point.
void buildCamera() {
    GameObject* camera = GameObject::create("Main Camera");
    camera->setTag("MainCamera");
    camera->transform()->setPosition({0.0f, 4.0f, -10.0f});
    auto* view = camera->addComponent<engine::Camera>();
    view->farClipPlane = kFarClip;
    view->fieldOfView = kGameFieldOfView;
    camera->addComponent<engine::AudioListener>();
    auto* body = camera->addComponent<engine::Rigidbody>();
    body->setIsKinematic(true);
    body->setUseGravity(false);
    camera->addComponent<CamEffects>();
    camera->addComponent<CamSmoothFollow>();
    camera->addComponent<CameraSwitch>()->startCamera = 1;
    auto* keys = camera->addComponent<CameraKeys>();

    const engine::TexturePtr white = engine::Texture2D::whiteTexture();
    for (int i = 0; i < CameraKeys::kViewCount; ++i) {
        GameObject* spectator = GameObject::create(kSpectators[i].name);
        auto* lens = spectator->addComponent<engine::Camera>();
        lens->farClipPlane = kFarClip;
        lens->fieldOfView = kGameFieldOfView;
        kSpectators[i].addMover(spectator);
        // The haze the game camera draws the city in.
        spectator->addComponent<Foggy>();
        auto* negative = spectator->addComponent<CopyToScreenRT>();
        negative->sourceTexture = white;
        negative->setEnabled(false);
        spectator->setActive(false);
        keys->views[i] = spectator;
    }

    // The city's one skid-mark strip renderer, which every wheel marks through.
    GameObject::create("skidmarks")->addComponent<engine::SkidMarks>();
}

// The race select's preview camera: it flies along the chosen race's
// waypoints while the detail panel is up, over the garage camera's picture.
void buildSelectPreviewCamera() {
    GameObject* object = GameObject::create("select_preview_camera");
    object->transform()->setPosition({600.0f, 30.0f, 600.0f});
    auto* camera = object->addComponent<engine::Camera>();
    camera->depth = 2.0f;
    camera->farClipPlane = 1500.0f;
    camera->setEnabled(false);
}

void buildCityGeometry() { buildCity(); }

// The city's collision shapes, built here under the loading screen rather
// than by the garage's first physics step (a visible hitch).
void buildCollisionShapes() { engine::PhysicsWorld::buildPendingShapes(); }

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
                                            buildGround, buildGarage, buildCamera, buildSelectPreviewCamera, buildCityGeometry,
                                            traffic::placeTraffic,
                                            addFallbackRestorePoints, vehicle_props::placeVehicleProps,
                                            buildCityDressing, hud_city::placeHudCityParts, race_tracks::placeRaces,
                                            world_objects::buildWorldObjects, world_packages::buildPackages,
                                            missions::placeMissions, placeLevelPictures, buildCollisionShapes});
}
