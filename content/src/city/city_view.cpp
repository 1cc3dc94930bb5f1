/*
 * Renders a single still of the current scene from a given eye point and writes it to a file. The
 * render system, camera and sun are set up on first need and reused by later calls, which only
 * move the camera. A false return comes with the reason in error.
 */
#include "content/src/city/city_view.h"

#include <memory>

#include "content/src/city/city_layout.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/render_backend.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_system.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

using namespace engine;

bool renderCityCorner(const std::string& path, int width, int height, std::string& error) {
    // The south-west corner of the junction at (500, 500), on the sidewalk,
    // looking north-east across the crossing and along the street.
    const float c = 500.0f, corner = city_layout::kCarriageHalf + 1.5f;
    // The corner offset is 7.25 + 1.5 = 8.75, which puts the eye at x = z = 491.25, the middle of
    // the 3 m sidewalk.
    return renderCityView(path, width, height, {c - corner, 1.7f, c - corner}, {c + 60.0f, 4.0f, c + 25.0f}, error);
}

bool renderCityView(const std::string& path, int width, int height, Vector3 eye, Vector3 target, std::string& error) {
    RenderSystem* system = Engine::findSystem<RenderSystem>();
    // A system whose backend draws no pixels is no use for a still, so it counts as missing. Width
    // and height are used only when a backend is created here.
    if (!system || !system->backend().drawsPixels()) {
        auto backend = createOffscreenGlBackend(width, height, error);
        if (!backend) return false;
        Screen::setSize(width, height);
        system = static_cast<RenderSystem*>(Engine::addSystem(std::make_unique<RenderSystem>(std::move(backend))));
    }
    // One camera and one sun, moved for each view: a second camera would draw
    // over the first.
    GameObject* cam = GameObject::find("CityViewCamera");
    // The sun is made along with the camera, so finding the camera stands for both.
    if (!cam) {
        cam = GameObject::create("CityViewCamera");
        cam->setTag("MainCamera");
        auto* camera = cam->addComponent<Camera>();
        camera->clearFlags = CameraClearFlags::SolidColor;
        camera->backgroundColor = Color(0.55f, 0.7f, 0.9f, 1.0f);
        camera->farClipPlane = 1500.0f;
        GameObject* sun = GameObject::create("CityViewSun");
        sun->transform()->setEulerAngles({50.0f, -30.0f, 0.0f});
        sun->addComponent<Light>()->intensity = 1.0f;
    }
    cam->transform()->setPosition(eye);
    cam->transform()->lookAt(target);
    RenderSettings::ambientLight = Color(0.45f, 0.45f, 0.5f, 1.0f);

    // The frame must run after the camera is placed and before the screenshot, which saves what it
    // drew.
    Engine::runFrame(1.0f / 60.0f);
    if (!system->saveScreenshot(path)) {
        error = "the frame could not be written to " + path;
        return false;
    }
    return true;
}
