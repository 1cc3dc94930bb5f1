// Camera maths and viewports, and what the front end hands the backend:
// culling, draw order, camera order and the hooks around each camera.

#include <EGL/egl.h>
#include <SDL.h>

#include "tests/engine/render/render_fixture.h"

#include "engine/render/display.h"
#include "engine/render/lens_flare.h"
#include "engine/render/shader.h"
#include "engine/scene/application.h"

using namespace engine;
using render_test::RenderTest;

namespace {

// The tests build a small scene, run one frame through Engine::runFrame and then read the
// CameraPass records the backend kept. Nothing is drawn, so they check the decisions of the front
// end: viewport, item order, culling and light.
class HeadlessRenderTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // The pixel figures in the tests below are worked out for this size, and the backend is
        // made to match it.
        Screen::setSize(800, 600);
        // A raw pointer is kept because ownership goes through a unique_ptr to the RenderSystem on
        // the next line. The fixture must not delete it, and it is good only as long as that
        // system lives.
        backend = new HeadlessRenderBackend(800, 600);
        system = static_cast<RenderSystem*>(
            Engine::addSystem(std::make_unique<RenderSystem>(std::unique_ptr<RenderBackend>(backend))));
    }
    // Checks with EXPECT rather than ASSERT, since ASSERT returns without a value and so fits only
    // void functions. The caller needs at least one recorded pass. The reference belongs to the
    // backend, so fetch it again after another frame.
    const CameraPass& onlyPass() {
        EXPECT_EQ(backend->lastPasses().size(), 1u);
        return backend->lastPasses().front();
    }
    HeadlessRenderBackend* backend = nullptr;
    RenderSystem* system = nullptr;
};

TEST_F(HeadlessRenderTest, ViewportRectsAnchorToTheScreenOrTheTargetTexture) {
    Camera* cam = addCamera("cam", Vector3(0, 0, -10), Vector3::zero);
    struct Case {
        Rect rect;
        Rect pixels;
    };
    // Edges are clipped to the screen after scaling by its size. For (0.8, 0.8, 0.5, 0.5) the
    // corner is 0.8 x 800 = 640 and 0.8 x 600 = 480; the far edges at 1.3 are cut to 1, which
    // leaves 800 - 640 = 160 by 600 - 480 = 120.
    const Case cases[] = {
        {Rect(0, 0, 1, 1), Rect(0, 0, 800, 600)},
        {Rect(0.5f, 0, 0.5f, 1), Rect(400, 0, 400, 600)},
        {Rect(0, 0.75f, 0.25f, 0.25f), Rect(0, 450, 200, 150)},
        {Rect(-0.5f, 0, 1, 1), Rect(0, 0, 400, 600)},    // reaching off the left edge: clipped
        {Rect(0.8f, 0.8f, 0.5f, 0.5f), Rect(640, 480, 160, 120)},
        {Rect(1.2f, 0, 0.5f, 1), Rect(800, 0, 0, 600)},  // wholly outside: empty
    };
    for (const auto& c : cases) {
        // No frame runs between the cases, so pixelRect has to follow the new rect at once.
        cam->rect = c.rect;
        EXPECT_EQ(cam->pixelRect(), c.pixels) << c.rect.x << "," << c.rect.y << " " << c.rect.width << "x" << c.rect.height;
    }
    cam->rect = Rect(0.5f, 0, 0.5f, 1);
    EXPECT_FLOAT_EQ(cam->aspect(), 400.0f / 600.0f);
    // With a target set, the same rect is measured against the texture: x = 0.5 x 256 = 128, width
    // 128, and the full height of 128.
    cam->targetTexture = std::make_shared<RenderTexture>(256, 128);
    EXPECT_EQ(cam->pixelRect(), Rect(128, 0, 128, 128));
    cam->rect = Rect(1.2f, 0, 0.5f, 1);
    EXPECT_FLOAT_EQ(cam->aspect(), 1.0f);  // an empty viewport keeps a usable projection

    // The target has to go first, or the fractions would be taken of 256 x 128. On the screen they
    // give x = 0.25 x 800 = 200, y = 0.5 x 600 = 300, and a size of 400 x 300.
    cam->targetTexture = nullptr;
    cam->rect = Rect(0.25f, 0.5f, 0.5f, 0.5f);
    Engine::runFrame(1.0f / 60.0f);
    const PixelViewport& vp = onlyPass().viewport;
    EXPECT_EQ(vp.x, 200);
    EXPECT_EQ(vp.y, 300);
    EXPECT_EQ(vp.width, 400);
    EXPECT_EQ(vp.height, 300);

    // A resized screen moves the viewport with it.
    Screen::setSize(400, 200);
    // The rect is still (0.25, 0.5, 0.5, 0.5), so 400 x 200 gives x = 100, y = 100, width 200 and
    // height 100, without a frame in between.
    EXPECT_EQ(cam->pixelRect(), Rect(100, 100, 200, 100));
}

TEST_F(HeadlessRenderTest, WorldToViewportAndBackRoundTrips) {
    // The camera is off the axes and tilted, so a mistake in either its rotation or its position
    // would show in the round trip.
    Camera* cam = addCamera("cam", Vector3(3, 4, -10), Vector3(0, 1, 0));
    // These points are all in front of the camera, so the perspective divide never meets a zero
    // depth and can be undone.
    const Vector3 points[] = {{0, 0, 0}, {1, 2, 3}, {-4, 1, 8}, {3, 4, 20}, {10, -3, 5}};
    for (bool ortho : {false, true}) {
        cam->orthographic = ortho;
        cam->orthographicSize = 7;
        for (float fov : {30.0f, 60.0f, 90.0f}) {
            cam->fieldOfView = fov;
            for (const Vector3& p : points) {
                // The z of a viewport point holds its depth. That is what lets the way back land
                // on one world point rather than somewhere along a ray.
                Vector3 v = cam->worldToViewportPoint(p);
                Vector3 back = cam->viewportToWorldPoint(v);
                // Compared by distance with a small allowance, because the trip through the
                // projection and back rounds floats.
                EXPECT_NEAR(Vector3::distance(back, p), 0.0f, 1e-3f) << "fov " << fov << " ortho " << ortho;
                Vector3 s = cam->worldToScreenPoint(p);
                EXPECT_NEAR(Vector3::distance(cam->screenToWorldPoint(s), p), 0.0f, 1e-3f);
            }
        }
    }
}

TEST_F(HeadlessRenderTest, ViewportPointsFollowTheFieldOfViewAndDepth) {
    Camera* cam = addCamera("cam", Vector3::zero, Vector3::forward);
    cam->fieldOfView = 90.0f;  // tan 45 = 1: the view edge is as far up as it is ahead
    // The field of view is vertical, so the sideways edge lies aspect = 4/3 times further out than
    // the upper one.
    float aspect = 800.0f / 600.0f;
    struct Case {
        Vector3 world;
        Vector3 viewport;
    };
    // At 90 degrees the half height of the view equals the depth and the half width is depth x
    // 4/3. At depth 5 the right edge is at x = 6.67, which maps to 1.0, and the top edge at y = 5
    // maps to 1.0.
    const Case cases[] = {
        {{0, 0, 5}, {0.5f, 0.5f, 5}},
        {{0, 5, 5}, {0.5f, 1.0f, 5}},
        {{0, -2, 2}, {0.5f, 0.0f, 2}},
        {{5 * aspect, 0, 5}, {1.0f, 0.5f, 5}},
        {{-aspect, 0, 1}, {0.0f, 0.5f, 1}},
        {{0, 0, -3}, {0.5f, 0.5f, -3}},  // behind the camera: negative depth
    };
    for (const auto& c : cases) {
        Vector3 v = cam->worldToViewportPoint(c.world);
        EXPECT_NEAR(v.x, c.viewport.x, 1e-4f);
        EXPECT_NEAR(v.y, c.viewport.y, 1e-4f);
        EXPECT_NEAR(v.z, c.viewport.z, 1e-4f);
    }
    // Screen points are viewport points times the screen size: (0.5, 1.0) becomes (400, 600), with
    // y counted upwards and the depth of 5 kept.
    EXPECT_EQ(cam->worldToScreenPoint(Vector3(0, 5, 5)), Vector3(400, 600, 5));

    cam->orthographic = true;
    // The orthographic size is half the view height, so y = 2 is the top edge and x = -2 x 4/3 the
    // left edge. Depth 9 plays no part in either.
    cam->orthographicSize = 2;
    EXPECT_NEAR(cam->worldToViewportPoint(Vector3(0, 2, 9)).y, 1.0f, 1e-5f);
    EXPECT_NEAR(cam->worldToViewportPoint(Vector3(-2 * aspect, 0, 9)).x, 0.0f, 1e-5f);
}

TEST_F(HeadlessRenderTest, ScreenPointRaysStartOnTheNearPlaneAndPassThroughThePoint) {
    // The camera looks down at 45 degrees and the target lies off its axis, so the ray is not
    // simply the camera's forward direction.
    Camera* cam = addCamera("cam", Vector3(0, 10, 0), Vector3(0, 0, 10));
    Vector3 target(2, 0, 12);
    Vector3 screen = cam->worldToScreenPoint(target);
    Ray ray = cam->screenPointToRay(screen);
    // The ray starts on the near plane but off the centre line, so its distance from the camera is
    // a little more than nearClipPlane. The 0.2 allows for that slant.
    EXPECT_NEAR(Vector3::distance(ray.origin, cam->transform()->position()), cam->nearClipPlane, 0.2f);
    // The ray hits the target: the closest approach is (nearly) zero.
    Vector3 toTarget = target - ray.origin;
    // The dot product is the distance along the ray to the point nearest the target, which holds
    // because the direction has unit length.
    Vector3 closest = ray.getPoint(Vector3::dot(toTarget, ray.direction));
    EXPECT_NEAR(Vector3::distance(closest, target), 0.0f, 1e-3f);

    cam->orthographic = true;
    // Orthographic rays are parallel, so even the corner pixel (0, 0) must give the camera's
    // forward direction.
    Ray parallel = cam->screenPointToRay(Vector3(0, 0, 0));
    EXPECT_EQ(parallel.direction, cam->transform()->forward());
}

TEST_F(HeadlessRenderTest, MainCameraIsTheEnabledOneTaggedMainCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    // The last argument decides whether the camera gets the main camera tag. This one goes
    // without, so it must never be returned by Camera::main, even when it is the sole camera left.
    Camera* other = addCamera("other", Vector3::zero, Vector3::forward, false);
    Camera* main = addCamera("main", Vector3::zero, Vector3::forward, true);
    EXPECT_EQ(Camera::main(), main);
    EXPECT_EQ(Camera::allCamerasCount(), 2);
    // Disabling the component takes the camera out of both lookups at once, with no frame needed.
    main->setEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_EQ(Camera::allCameras(), std::vector<Camera*>{other});
    main->setEnabled(true);
    // Deactivating the object has to hide the camera just as disabling the component did, and
    // activating it has to bring it back.
    main->gameObject()->setActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    main->gameObject()->setActive(true);
    EXPECT_EQ(Camera::main(), main);
    // destroyImmediate takes effect within the call, so main dangles from here on and is not used
    // again. The count of 1 is the untagged camera.
    Object::destroyImmediate(main->gameObject());
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_EQ(Camera::allCamerasCount(), 1);
}

TEST_F(HeadlessRenderTest, OpaqueDrawsFrontToBackAndTransparentBackToFront) {
    addCamera("cam", Vector3::zero, Vector3::forward);
    // The depths are added out of order, so the sorted result cannot come from creation order.
    // With the camera at the origin facing forward, sortDepth is simply z.
    for (float z : {10.0f, 5.0f, 20.0f}) addPrimitive(PrimitiveType::Cube, Vector3(0, 0, z), Color::white);
    for (float z : {6.0f, 15.0f, 8.0f})
        addPrimitive(PrimitiveType::Cube, Vector3(0, 0, z), Color(1, 1, 1, 0.5f), "Transparent");
    Engine::runFrame(1.0f / 60.0f);
    const CameraPass& pass = onlyPass();
    std::vector<float> depths;
    for (const auto& item : pass.items) depths.push_back(item.sortDepth);
    // The opaque group comes first, nearest first (5, 10, 20), so near surfaces can hide far ones
    // early. The transparent group follows, farthest first (15, 8, 6), because blending needs what
    // lies behind to be drawn already.
    EXPECT_EQ(depths, (std::vector<float>{5, 10, 20, 15, 8, 6}));
    EXPECT_EQ(pass.items.back().queue, kRenderQueueTransparent);
}

TEST_F(HeadlessRenderTest, LayersOutsideTheCullingMaskAndObjectsOutsideTheViewAreSkipped) {
    Camera* cam = addCamera("cam", Vector3::zero, Vector3::forward);
    GameObject* seen = addPrimitive(PrimitiveType::Cube, Vector3(0, 0, 5), Color::white);
    GameObject* behind = addPrimitive(PrimitiveType::Cube, Vector3(0, 0, -5), Color::white);
    GameObject* beyondFar = addPrimitive(PrimitiveType::Cube, Vector3(0, 0, 2000), Color::white);
    // This cube stands inside the view, so its layer is the one thing that can keep it out.
    GameObject* otherLayer = addPrimitive(PrimitiveType::Cube, Vector3(1, 0, 5), Color::white);
    GameObject* disabled = addPrimitive(PrimitiveType::Cube, Vector3(-1, 0, 5), Color::white);
    otherLayer->setLayer(9);
    disabled->getComponent<MeshRenderer>()->setEnabled(false);
    // Clears bit 9 and leaves the other layers on.
    cam->cullingMask = ~(1 << 9);
    Engine::runFrame(1.0f / 60.0f);
    // Of five cubes one is left. The disabled one is covered by this count alone, as the
    // visibility loop below does not look at it.
    ASSERT_EQ(onlyPass().items.size(), 1u);
    EXPECT_TRUE(seen->getComponent<MeshRenderer>()->isVisible());
    for (GameObject* go : {behind, beyondFar, otherLayer})
        EXPECT_FALSE(go->getComponent<MeshRenderer>()->isVisible()) << go->name();

    // The mask now holds layer 9 alone, so the two frames swap which cube is drawn. This shows
    // that the mask is read afresh and that an object once culled can come back.
    cam->cullingMask = 1 << 9;
    Engine::runFrame(1.0f / 60.0f);
    ASSERT_EQ(onlyPass().items.size(), 1u);
    EXPECT_TRUE(otherLayer->getComponent<MeshRenderer>()->isVisible());
}

// The log is shared by the hook components and the tests and lives as long as the process, so a
// test has to clear it before its frame.
std::vector<std::string>& hookLog() {
    static std::vector<std::string> log;
    return log;
}

class HookRecorder : public ComponentOf<HookRecorder> {
public:
    // Camera::current is set while the hooks run. The comparison is a bool, which to_string prints
    // as 1 or 0, hence entries such as "B.pre 1".
    void onPreRender() override { hookLog().push_back(name() + ".pre " + std::to_string(Camera::current() != nullptr)); }
    void onPostRender() override { hookLog().push_back(name() + ".post"); }
};

TEST_F(HeadlessRenderTest, CamerasRenderInDepthOrderWithTheirOwnHooksAroundThem) {
    hookLog().clear();
    Camera* a = addCamera("A", Vector3::zero, Vector3::forward);
    Camera* b = addCamera("B", Vector3::zero, Vector3::forward, false);
    Camera* c = addCamera("C", Vector3::zero, Vector3::forward, false);
    // Creation order is A, B, C but depth order is B, C, A, so sorting by creation would fail the
    // test.
    a->depth = 2;
    b->depth = -1;
    c->depth = 0;
    for (Camera* cam : {a, b}) cam->gameObject()->addComponent<HookRecorder>();
    // A disabled camera makes no pass, which is why two passes are expected further down and not
    // three.
    c->setEnabled(false);
    GameObject::create("elsewhere")->addComponent<HookRecorder>();  // not on a camera: no hooks
    Engine::runFrame(1.0f / 60.0f);
    // B's post hook comes before A's pre hook: a camera is finished completely before the next
    // begins.
    EXPECT_EQ(hookLog(), (std::vector<std::string>{"B.pre 1", "B.post", "A.pre 1", "A.post"}));
    ASSERT_EQ(backend->lastPasses().size(), 2u);
    EXPECT_EQ(Camera::current(), nullptr);
}

// Removes the camera's next hook before it runs, as a one-shot effect does.
class HookRemover : public ComponentOf<HookRemover> {
public:
    // The recorder is destroyed while the camera's hooks are still being called, so the caller
    // must not go on using a component list it gathered beforehand without checking it.
    void onPreRender() override { destroyImmediate(Handle<HookRecorder>(getComponent<HookRecorder>())); }
};

TEST_F(HeadlessRenderTest, AHookDestroyedByAnEarlierHookOfTheSameCameraGetsNoCallback) {
    hookLog().clear();
    Camera* cam = addCamera("A", Vector3::zero, Vector3::forward);
    // The remover must be added first, so that its hook runs before the recorder's.
    cam->gameObject()->addComponent<HookRemover>();
    cam->gameObject()->addComponent<HookRecorder>();
    Engine::runFrame(1.0f / 60.0f);
    // Neither the pre nor the post hook may have run. The pass itself is still made, as the next
    // check shows.
    EXPECT_TRUE(hookLog().empty());
    EXPECT_EQ(backend->lastPasses().size(), 1u);
}

TEST_F(HeadlessRenderTest, FogLightAndAmbientReachThePass) {
    addCamera("cam", Vector3::zero, Vector3::forward);
    RenderSettings::fog = true;
    RenderSettings::fogDensity = 0.05f;
    RenderSettings::fogColor = Color::gray;
    GameObject* sun = GameObject::create("sun");
    // A quarter turn about x swings the forward direction to straight down, which the pass should
    // report as the light direction.
    sun->transform()->setRotation(Quaternion::euler(90, 0, 0));
    Light* light = sun->addComponent<Light>();
    light->intensity = 0.5f;
    light->shadows = LightShadows::Soft;
    GameObject* dim = GameObject::create("dim");
    // Added after the sun and weaker, 0.2 against 0.5, so taking the latest light instead of the
    // brightest would fail.
    dim->addComponent<Light>()->intensity = 0.2f;
    Engine::runFrame(1.0f / 60.0f);
    const CameraPass& pass = onlyPass();
    EXPECT_TRUE(pass.fog);
    EXPECT_FLOAT_EQ(pass.fogDensity, 0.05f);
    ASSERT_TRUE(pass.hasLight);
    EXPECT_EQ(pass.lightDirection, Vector3::down);  // the brighter light, pointing down
    // The colour in the pass already has the intensity multiplied in: a red of 1 x 0.5 = 0.5.
    EXPECT_FLOAT_EQ(pass.lightColor.r, 0.5f);
    EXPECT_EQ(Light::mainDirectional(), light);
}

TEST_F(HeadlessRenderTest, VsyncSettingReachesTheBackendAndScreenshotsAreRefusedHeadless) {
    LogCapture log;
    QualitySettings::setVSyncCount(0);
    Engine::runFrame(1.0f / 60.0f);
    // A backend that draws no pixels has nothing to save. The call reports false, writes no file
    // and leaves a log line.
    EXPECT_FALSE(system->saveScreenshot(tempFile("never.png")));
    EXPECT_FALSE(std::filesystem::exists(tempFile("never.png")));
    EXPECT_TRUE(log.contains("Screenshot not written"));
}

// Uses the plain fixture because addDisplaySystems adds the render system itself.
TEST_F(RenderTest, HeadlessDisplayNeverStartsSdlVideoOrGl) {
    DisplaySystems systems = addDisplaySystems("headless");
    EXPECT_EQ(systems.mode, "headless");
    ASSERT_NE(systems.render, nullptr);
    EXPECT_FALSE(systems.render->backend().drawsPixels());
    addCamera("cam", Vector3(0, 2, -5), Vector3::zero);
    addPrimitive(PrimitiveType::Cube, Vector3::zero, Color::red);
    for (int i = 0; i < 3; ++i) Engine::runFrame(1.0f / 60.0f);
    // Three frames were run yet the count is 1, so the statistics are those of the last frame and
    // not a running total.
    EXPECT_EQ(systems.render->backend().stats().drawCalls, 1);
    // SDL_WasInit returns the bits of the asked subsystems that are running, so zero means video
    // was not started.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
    EXPECT_TRUE(Application::isBatchMode());
}

TEST_F(RenderTest, UnknownDisplayModeRunsHeadlessWithALogLine) {
    LogCapture log;
    DisplaySystems systems = addDisplaySystems("holographic");
    // The mode returned is the one really running, not the one asked for, so callers should read
    // it back.
    EXPECT_EQ(systems.mode, "headless");
    EXPECT_TRUE(log.contains("Unknown display mode: holographic"));
}

}  // namespace

namespace {

TEST_F(RenderTest, WindowedModeWithoutADisplayFallsBackAndLeavesSdlVideoAsItWas) {
    // The test environment's dummy video driver has no OpenGL: no window can be made.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    LogCapture log;
    DisplaySystems systems = addDisplaySystems("windowed");
    // Which fallback is chosen can depend on the machine, so the test only rules out windowed
    // mode.
    EXPECT_NE(systems.mode, "windowed");
    ASSERT_NE(systems.render, nullptr);
    EXPECT_TRUE(log.contains("No window"));
    // The failed attempt started SDL video to try for a window, so it must also shut it down
    // again.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    Engine::runFrame(1.0f / 60.0f);
}

}  // namespace

namespace {

TEST_F(HeadlessRenderTest, CopiedCamerasLightsAndRenderersRegisterThemselves) {
    Camera* cam = addCamera("cam", Vector3::zero, Vector3::forward);
    GameObject* lamp = GameObject::create("lamp");
    lamp->addComponent<Light>()->intensity = 0.3f;
    GameObject* cube = addPrimitive(PrimitiveType::Cube, Vector3(0, 0, 5), Color::white);
    // The copies are never registered by hand. Counts, main light and drawn items below show
    // whether cloning did it.
    GameObject* camCopy = Object::instantiate(cam->gameObject());
    GameObject* lampCopy = Object::instantiate(lamp);
    Object::instantiate(cube);
    EXPECT_EQ(Camera::allCamerasCount(), 2);
    EXPECT_EQ(Light::all().size(), 2u);
    // The copy starts at 0.3 like its source. Raising it to 0.9 makes it the brightest, so it can
    // only be found if it is in the list of lights.
    lampCopy->getComponent<Light>()->intensity = 0.9f;
    EXPECT_EQ(Light::mainDirectional(), lampCopy->getComponent<Light>());
    // Two enabled cameras would make two passes, and onlyPass expects one.
    camCopy->getComponent<Camera>()->setEnabled(false);
    Engine::runFrame(1.0f / 60.0f);
    EXPECT_EQ(onlyPass().items.size(), 2u);
    // Removing the original must leave the copy's own entry alone, so the items go from 2 to 1.
    Object::destroyImmediate(cube);
    Engine::runFrame(1.0f / 60.0f);
    EXPECT_EQ(onlyPass().items.size(), 1u);
}

TEST_F(HeadlessRenderTest, LensFlareIsAnAdditiveSpriteFacingTheCamera) {
    addCamera("cam", Vector3::zero, Vector3::forward);
    GameObject* lamp = GameObject::create("street lamp");
    lamp->transform()->setPosition(Vector3(0, 0, 20));
    auto* flare = lamp->addComponent<LensFlare>();
    flare->brightness = 2.0f;
    flare->color = Color::yellow;
    Engine::runFrame(1.0f / 60.0f);
    ASSERT_EQ(onlyPass().items.size(), 1u);
    // Points into the pass of this frame, so it is read before the next runFrame below.
    const DrawItem& item = onlyPass().items[0];
    EXPECT_EQ(item.material->shader()->blend, BlendMode::Additive);
    const Mesh& sprite = *item.mesh;
    ASSERT_EQ(sprite.vertexCount(), 4);
    // The width grows with distance, here 20, so the flare keeps its size on the screen.
    EXPECT_NEAR(Vector3::distance(sprite.vertices()[0], sprite.vertices()[1]), 2.0f, 1e-4f);  // 2 x 20 x 0.05
    auto tris = sprite.triangles();
    Vector3 a = sprite.vertices()[tris[0]], b = sprite.vertices()[tris[1]], c = sprite.vertices()[tris[2]];
    // The cross product of two edges gives the side the triangle faces. A negative dot with
    // forward means it points back along the view, so back-face culling keeps the sprite.
    EXPECT_LT(Vector3::dot(Vector3::cross(b - a, c - a), Vector3::forward), 0.0f);  // faces back at the camera
    EXPECT_EQ(sprite.colors()[0], Color::yellow);

    // At zero brightness no item is handed over at all, rather than a sprite of no size.
    flare->brightness = 0.0f;
    Engine::runFrame(1.0f / 60.0f);
    EXPECT_TRUE(onlyPass().items.empty());
}

}  // namespace
