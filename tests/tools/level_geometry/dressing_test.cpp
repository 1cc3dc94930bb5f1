// The city's run-time dressing: the sky camera, the per-camera material and
// fog switches, the billboards, the knock-down signs and the help signs.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "content/src/pools.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_system.h"
#include "engine/scene/resources.h"
#include "tests/core/core_fixture.h"
#include "tools/level_geometry/runtime/billboarder.h"
#include "tools/level_geometry/runtime/material_switcher.h"
#include "tools/level_geometry/runtime/real_sky.h"
#include "world/puff.h"

using namespace engine;

namespace {

// Depth places the camera in the frame's pass order, lowest first. The tests rely on this to match
// an index into lastPasses() or drawn() to a camera: with depths -1, 0 and 1 the passes are 0, 1
// and 2.
Camera* addCameraAt(const std::string& name, float depth) {
    GameObject* go = GameObject::create(name);
    auto* camera = go->addComponent<Camera>();
    camera->depth = depth;
    return camera;
}

// Base of the suites here: it puts a render system over a headless backend, so a test can step
// frames and then read which items, materials and fog flags each camera pass used.
class DressingTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // These class-wide values outlive a single test, so they are cleared before any object of
        // this test exists.
        KSwitch::resetStatics();
        BillboardManager::resetStatics();
        Camera::resetStatics();
        RenderSettings::resetStatics();
        auto backend = std::make_unique<HeadlessRenderBackend>(320, 180);
        // The raw pointer has to be taken before the move below, which leaves the unique_ptr
        // empty. From then on the render system owns the backend.
        headless = backend.get();
        Engine::addSystem(std::make_unique<RenderSystem>(std::move(backend)));
    }
    void TearDown() override {
        // One test sets KSwitch::doSwich and others touch the fog setting; left as they are, they
        // would carry over into whichever test runs next in the process.
        KSwitch::resetStatics();
        RenderSettings::resetStatics();
        CoreTest::TearDown();
    }

    // Material names drawn by each camera pass of the last frame, in draw order.
    std::vector<std::vector<std::string>> drawn() const {
        // The outer index is the camera pass, the inner one the draw item. A pass that draws
        // nothing still adds an empty list, so the indices stay in step with the cameras.
        std::vector<std::vector<std::string>> out;
        for (const CameraPass& pass : headless->lastPasses()) {
            out.emplace_back();
            for (const DrawItem& item : pass.items) out.back().push_back(item.material->name);
        }
        return out;
    }
    // Puts the game in play with a player car whose body is at `at`.
    Motorcycle_Controller* enterPlay(Vector3 at) {
        // Both the game state and the player car are needed for play, so they are set up together.
        // The vehicle is returned so that a test can take its body away later.
        GameObject* managers = GameObject::create("managers");
        managers->addComponent<GameManager>();
        GameManager::setPlayerInGame(true);
        GameObject* car = GameObject::create("player_car");
        car->transform()->setPosition(at);
        auto* layer = car->addComponent<CarMain>();
        auto* vehicle = car->addComponent<Motorcycle_Controller>();
        vehicle->body = car->addComponent<Rigidbody>();
        Motorcycle_Controller::_playerCar = vehicle;
        // In play the world ticks only with a player car layer; it takes the
        // role when it starts, which is a frame away yet.
        CarMain::Instance = layer;
        return vehicle;
    }

    // Not owned. A test that installs another render system must point this at the new backend, or
    // drawn() would go on reading the old one.
    HeadlessRenderBackend* headless = nullptr;
};

// --- sky -------------------------------------------------------------------------

struct SkyScene {
    Camera* game;
    GameObject* skyCamera;
    RealSky* sky;
};

// The dome gets its texture and sky camera before the first frame, so a test's first frame()
// already sees a complete sky.
SkyScene buildSky() {
    SkyScene s;
    GameObject* eye = GameObject::create("Main Camera");
    s.game = eye->addComponent<Camera>();
    eye->addComponent<CamEffects>();
    s.skyCamera = GameObject::create("sky_camera");
    s.skyCamera->addComponent<Camera>()->depth = -1;
    GameObject* dome = Primitives::create(PrimitiveType::Sphere, "sky_dome");
    s.sky = dome->addComponent<RealSky>();
    // The content does not matter: the test only checks that this same texture object ends up in
    // the dome material's _Texture01 slot.
    s.sky->dayTime = std::make_shared<Texture2D>(1, 4);
    s.sky->skyCamera = s.skyCamera;
    return s;
}

TEST_F(DressingTest, TheSkyCameraFacesAheadInTheGarageAndFollowsTheGameCameraInPlayInTheSameFrame) {
    SkyScene s = buildSky();
    GameObject::create("managers")->addComponent<GameManager>();
    frame();
    EXPECT_EQ(RealSky::Instance.get(), s.sky);
    EXPECT_EQ(s.sky->getComponent<MeshRenderer>()->material()->getTexture("_Texture01"), s.sky->dayTime);

    // The game camera is turned before the garage is checked, so a sky camera that wrongly
    // followed it there would show this turn instead of identity.
    const Quaternion turned = Quaternion::euler(10, 135, 0);
    s.game->transform()->setRotation(turned);
    GameManager::setPlayerInGarage(true);
    frame();
    EXPECT_EQ(s.skyCamera->transform()->rotation(), Quaternion::identity());

    GameManager::setPlayerInGarage(false);
    GameManager::setPlayerInGame(true);
    frame();
    EXPECT_EQ(s.skyCamera->transform()->rotation(), turned);
    // A second turn followed by a single frame catches a lag: a sky camera one frame behind would
    // still hold the (10, 135, 0) rotation.
    s.game->transform()->setRotation(Quaternion::euler(0, 20, 0));
    frame();
    EXPECT_EQ(s.skyCamera->transform()->rotation(), Quaternion::euler(0, 20, 0));
}

// The two gaps are reported separately, so a missing renderer must not stop the dome from reaching
// its sky camera step. Five frames with a count of one show that neither message repeats per
// frame.
TEST_F(DressingTest, ADomeWithoutRendererOrSkyCameraSaysSoOnceAndSkipsThatStep) {
    LogCapture log;
    GameObject* bare = GameObject::create("bare_dome");
    bare->addComponent<RealSky>();
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(log.count("has no renderer"), 1u);
    EXPECT_EQ(log.count("has no sky camera"), 1u);
}

// --- material switches ---------------------------------------------------------------

struct SwitchScene {
    Camera* game;
    Camera* minimap;
    MaterialSwitcher* switcher;
    MaterialPtr plain, flat;
    std::vector<MeshRenderer*> boxes;
};

// The switcher sits on the minimap camera at depth 1, so low materials may show up in pass 1 but
// not in pass 0, the game camera's.
SwitchScene buildSwitches(int boxes) {
    SwitchScene s;
    s.game = addCameraAt("game", 0);
    s.minimap = addCameraAt("minimap", 1);
    s.switcher = s.minimap->gameObject()->addComponent<MaterialSwitcher>();
    s.plain = std::make_shared<Material>("Standard");
    s.plain->name = "plain";
    s.flat = std::make_shared<Material>("Unlit/Color");
    s.flat->name = "flat";
    for (int i = 0; i < boxes; ++i) {
        GameObject* go = Primitives::create(PrimitiveType::Cube, "house_" + std::to_string(i));
        // The cameras stay unmoved and unturned, so the boxes stand ahead of them at z = 10, side
        // by side at x = 0, 2, 4.
        go->transform()->setPosition({static_cast<float>(i) * 2.0f, 0, 10});
        auto* r = go->getComponent<MeshRenderer>();
        // The renderer has its plain material before the switch is added, so that is what the
        // switch records as its default.
        r->setSharedMaterial(s.plain);
        go->addComponent<MaterialSwitch>()->lowMaterial = s.flat;
        s.boxes.push_back(r);
    }
    return s;
}

TEST_F(DressingTest, WithTheSwitcherOffNoMaterialChangesAndOnOnlyItsCameraDrawsTheLowMaterials) {
    SwitchScene s = buildSwitches(3);
    frame();
    EXPECT_FALSE(MaterialSwitcher::self->switcherEnabled) << "off by default";
    using Names = std::vector<std::vector<std::string>>;
    EXPECT_EQ(drawn(), (Names{{"plain", "plain", "plain"}, {"plain", "plain", "plain"}}));

    s.switcher->switcherEnabled = true;
    frame();
    EXPECT_EQ(drawn(), (Names{{"plain", "plain", "plain"}, {"flat", "flat", "flat"}}));
    // The draw lists alone would not show a material left switched after the last pass, so the
    // renderers are checked as well.
    for (MeshRenderer* r : s.boxes) EXPECT_EQ(r->sharedMaterial(), s.plain) << "defaults again after the frame";

    // A higher camera after the switcher's one sees the defaults too.
    addCameraAt("spectator", 2);
    frame();
    // Index 2 is the camera at depth 2. The switcher is still on, so plain names here mean the
    // materials went back when the minimap's pass ended and not merely at the end of the frame.
    EXPECT_EQ(drawn()[2], (std::vector<std::string>{"plain", "plain", "plain"}));
}

TEST_F(DressingTest, SwitchesAreListedOnceAndOneWithoutLowMaterialOrRendererIsSkippedWithOneLine) {
    SwitchScene s = buildSwitches(2);
    MaterialSwitch* first = s.boxes[0]->getComponent<MaterialSwitch>();
    // No frame has run yet, so the switches must have been listed on being added; otherwise the
    // AddSwitch call below would lengthen the list.
    const size_t listed = MaterialSwitcher::switchList.size();
    MaterialSwitcher::AddSwitch(first);
    EXPECT_EQ(MaterialSwitcher::switchList.size(), listed);

    LogCapture log;
    // Two incomplete switches: this one has a renderer but nothing to switch to, the next has a
    // low material but no renderer.
    s.boxes[1]->getComponent<MaterialSwitch>()->lowMaterial.reset();
    GameObject::create("no_renderer")->addComponent<MaterialSwitch>()->lowMaterial = s.flat;
    s.switcher->switcherEnabled = true;
    frames(3);
    // Box 0 switches as usual and box 1 keeps its plain material. The object without a renderer
    // draws nothing, hence two names and not three.
    EXPECT_EQ(drawn()[1], (std::vector<std::string>{"flat", "plain"}));
    EXPECT_EQ(log.count("has no low material"), 1u);
    EXPECT_EQ(log.count("has no renderer"), 1u);
}

TEST_F(DressingTest, GoingHighPutsBackTheMaterialTheRendererHadNotTheOneItWasCreatedWith) {
    SwitchScene s = buildSwitches(1);
    MaterialSwitch* sw = s.boxes[0]->getComponent<MaterialSwitch>();
    MaterialPtr painted = std::make_shared<Material>("Standard");
    // Painted after the switch was added, so the renderer's current material and the switch's
    // recorded default now differ, and goHigh() has to choose between them.
    s.boxes[0]->setSharedMaterial(painted);
    sw->goLow();
    EXPECT_EQ(s.boxes[0]->sharedMaterial(), s.flat);
    sw->goHigh();
    EXPECT_EQ(s.boxes[0]->sharedMaterial(), painted);
    // Going low and high again leaves the recorded default alone: it is still plain although
    // painted was put back.
    EXPECT_EQ(sw->defaultMaterial(), s.plain);
    sw->goHigh();
    EXPECT_EQ(s.boxes[0]->sharedMaterial(), painted) << "not switched: nothing to put back";
}

// On a camera: in its own pre-render step it does something to the camera's
// other components (after them in the object's order, so they have run).
class MidPass : public ComponentOf<MidPass> {
public:
    // Runs before the camera draws: the fog test below sees its effect in the very same pass. When
    // empty, the step does nothing.
    std::function<void()> action;
    void onPreRender() override {
        if (action) action();
    }
};

// Each case takes the switcher out of action after it has lowered the materials but before its
// pass is over, when a restore that depended on the switcher still being on would be skipped.
TEST_F(DressingTest, ASwitcherTurnedOffDisabledOrDestroyedMidPassStillPutsEveryMaterialBack) {
    struct Case {
        const char* what;
        std::function<void(MaterialSwitcher*)> act;
    } cases[] = {
        {"flag cleared", [](MaterialSwitcher* m) { m->switcherEnabled = false; }},
        {"disabled", [](MaterialSwitcher* m) { m->setEnabled(false); }},
        {"destroyed", [](MaterialSwitcher* m) { Object::destroyImmediate(m); }},
    };
    for (const Case& c : cases) {
        // Every case starts from a fresh engine state, so it also needs its own render system, and
        // headless has to follow to the new backend.
        resetCoreStatics();
        Camera::resetStatics();
        auto backend = std::make_unique<HeadlessRenderBackend>(320, 180);
        headless = backend.get();
        Engine::addSystem(std::make_unique<RenderSystem>(std::move(backend)));
        SwitchScene s = buildSwitches(2);
        addCameraAt("after", 2);
        s.switcher->switcherEnabled = true;
        // The handle reads as empty once its target is destroyed, so the action never calls into a
        // switcher that is gone.
        Handle<MaterialSwitcher> switcher(s.switcher);
        // Added after the switcher on the same object, so the materials are already low when the
        // action runs.
        auto* mid = s.minimap->gameObject()->addComponent<MidPass>();
        mid->action = [&] {
            if (switcher) c.act(switcher.get());
            mid->action = nullptr;
        };
        frame();
        // The last pass belongs to the camera at depth 2, so the materials must be back before the
        // next camera draws, not just by the end of the frame.
        EXPECT_EQ(drawn().back(), (std::vector<std::string>{"plain", "plain"})) << c.what;
        for (MeshRenderer* r : s.boxes) EXPECT_EQ(r->sharedMaterial(), s.plain) << c.what;
    }
}

// Foggy changes the shared scene setting only around its own camera's pass, so the passes before
// and after it as well as the setting itself must all read false.
TEST_F(DressingTest, AFoggyCameraDrawsWithFogWhileTheSceneSettingStaysOffForEveryOtherCamera) {
    Camera* sky = addCameraAt("sky", -1);
    Camera* game = addCameraAt("game", 0);
    addCameraAt("minimap", 1);
    game->gameObject()->addComponent<Foggy>();
    GameObject* box = Primitives::create(PrimitiveType::Cube, "box");
    box->transform()->setPosition({0, 0, 10});
    (void)sky;
    frame();
    // An assertion and not an expectation, because the lines below index the list up to 2.
    ASSERT_EQ(headless->lastPasses().size(), 3u);
    EXPECT_FALSE(headless->lastPasses()[0].fog);
    EXPECT_TRUE(headless->lastPasses()[1].fog);
    EXPECT_FALSE(headless->lastPasses()[2].fog);
    EXPECT_FALSE(RenderSettings::fog);

    // Taken off mid-pass, it still hands back the scene's setting.
    RenderSettings::fog = false;
    // The step comes after Foggy's, which has turned fog on by then. The false flag expected for
    // pass 1 therefore comes from disabling it, not from fog never having been set.
    auto* mid = game->gameObject()->addComponent<MidPass>();
    Handle<Foggy> foggy(game->getComponent<Foggy>());
    mid->action = [&] { foggy->setEnabled(false); };
    frame();
    EXPECT_FALSE(headless->lastPasses()[1].fog) << "disabling it handed the setting back at once";
    EXPECT_FALSE(headless->lastPasses()[2].fog);
    EXPECT_FALSE(RenderSettings::fog);
}

TEST_F(DressingTest, MarkedObjectsStayUntilTheClassWideSwitchIsSet) {
    GameObject* marked = GameObject::create("marked");
    marked->addComponent<KSwitch>();
    Handle<GameObject> handle(marked);
    frames(3);
    EXPECT_TRUE(handle);
    // A single static flag serves all marked objects. Three frames with it clear leave the object
    // alone; the first frame with it set destroys it, and the handle goes empty.
    KSwitch::doSwich = true;
    frame();
    EXPECT_FALSE(handle);
}

// --- billboards -------------------------------------------------------------------------

TEST_F(DressingTest, BillboardsWithinOneHundredMetresOnBothGroundAxesTurnToTheCamera) {
    Camera* eye = addCameraAt("Main Camera", 0);
    // The camera stands away from the player so that the two cannot be confused as the centre of
    // the range: the board at (-100, 0, 5) is only 50 m and 55 m from the camera on the two axes,
    // yet must not turn.
    eye->transform()->setPosition({-50, 20, -50});
    Billboarder::currentCamera = eye;
    enterPlay({0, 0, 0});
    // Each ground axis is compared on its own and the limit is exclusive. (99, 0, 99) is about 140
    // m off in a straight line and still turns, while (100, 0, 0) does not and (99.9, 0, 0) does.
    struct Case {
        Vector3 at;
        bool turns;
    } cases[] = {
        {{99, 0, 99}, true},   {{-99, 0, -99}, true}, {{100, 0, 0}, false}, {{0, 0, 100}, false},
        {{-100, 0, 5}, false}, {{99.9f, 0, 0}, true}, {{10, 500, 10}, true},  // height ignored
    };
    std::vector<Billboarder*> boards;
    for (const Case& c : cases) {
        GameObject* go = GameObject::create("billboard");
        go->transform()->setPosition(c.at);
        boards.push_back(go->addComponent<Billboarder>());
    }
    GameObject::create("billboard_manager")->addComponent<BillboardManager>();
    // With two managers in the scene, a board shrunk once by each would end at 0.8 x 0.8 = 0.64,
    // which the scale check below would catch.
    GameObject::create("second_manager")->addComponent<BillboardManager>();
    frame();
    for (size_t i = 0; i < boards.size(); ++i) {
        Transform* t = boards[i]->transform();
        // The full direction counts, height included: the board at y = 500 has to tilt down
        // towards the camera. A dot product of 0.9999 allows an error of about 0.8 degrees.
        const Vector3 towards = (eye->transform()->position() - t->position()).normalized();
        if (cases[i].turns)
            EXPECT_GT(Vector3::dot(t->forward(), towards), 0.9999f) << i;
        else
            EXPECT_EQ(t->rotation(), Quaternion::identity()) << i;
        EXPECT_NEAR(t->localScale().x, 0.8f, 1e-6f) << "shrunk once at start";
    }
}

// One condition is missing at a time while the others hold. The board is at the player's position,
// well in range, and the camera is off to its side, so any turn would show as a rotation other
// than identity.
TEST_F(DressingTest, NoBillboardTurnsWithoutACameraOutsidePlayOrWithoutThePlayersBody) {
    Camera* eye = addCameraAt("Main Camera", 0);
    eye->transform()->setPosition({30, 5, 0});
    Motorcycle_Controller* car = enterPlay({0, 0, 0});
    GameObject* go = GameObject::create("billboard");
    go->addComponent<Billboarder>();
    GameObject::create("billboard_manager")->addComponent<BillboardManager>();
    LogCapture log;
    frame();  // no camera yet
    Billboarder::currentCamera = eye;
    GameManager::setPlayerInGame(false);
    GameManager::setPlayerInGarage(true);
    frame();  // in the garage
    GameManager::setPlayerInGarage(false);
    GameManager::setPlayerInGame(true);
    // Play is on again and the camera is set, so the missing body is the only thing left to stop
    // the board. It lasts three frames but may be logged once.
    car->body.reset();
    frames(3);  // no body
    EXPECT_EQ(go->transform()->rotation(), Quaternion::identity());
    EXPECT_EQ(log.count("has no rigid body"), 1u);
}

// Adds the pools and the physics world that a knock-down needs, on top of the base scene, whose
// SetUp has to run first.
class SignTest : public DressingTest {
protected:
    void SetUp() override {
        DressingTest::SetUp();
        registerPools();
        GameObject::create("pools")->addComponent<PoolManager>();
        PhysicsWorld::install();
    }
    // A sign on a pole whose trigger box stands clear of the ground.
    BillboardTrigger* addSign(Vector3 at) {
        GameObject* sign = Primitives::create(PrimitiveType::Quad, "knock_sign");
        sign->transform()->setPosition(at);
        auto* box = sign->addComponent<BoxCollider>();
        // Centred on the sign, so at the height of 1.5 used below the box spans y from 0.5 to 2.5.
        box->setSize({2, 2, 1});
        // A trigger reports the overlap without blocking, so the car can pass through the sign.
        box->setIsTrigger(true);
        return sign->addComponent<BillboardTrigger>();
    }
    // A body that drives through the sign from the side.
    GameObject* addCar(Vector3 at) {
        GameObject* car = GameObject::create("car");
        car->transform()->setPosition(at);
        car->addComponent<BoxCollider>()->setSize({1.8f, 1.2f, 4});
        auto* body = car->addComponent<Rigidbody>();
        body->setUseGravity(false);
        // Kinematic and without gravity, the car stays exactly where a test puts it, so the tests
        // alone decide when it enters or leaves the sign.
        body->setIsKinematic(true);
        return car;
    }
    // Collects the puffs of the whole scene, so smoke raised in the wrong place is counted and
    // measured too.
    static std::vector<Vector3> puffs() {
        std::vector<Vector3> out;
        for (Puff* p : Object::findObjectsOfType<Puff>()) out.push_back(p->transform()->position());
        return out;
    }
};

TEST_F(SignTest, ASignDrivenIntoHidesForEightSecondsWithSmokeAtTheSignAndASecondHitStartsAgain) {
    const Vector3 at(200, 1.5f, 300);
    BillboardTrigger* sign = addSign(at);
    auto* renderer = sign->getComponent<Renderer>();
    enterPlay({900, 0, 900});  // the player is far away: the smoke still belongs at the sign
    // Ten metres back the car covers z from -12 to -8 relative to the sign, whose box reaches only
    // from -0.5 to 0.5, so the two start apart.
    GameObject* car = addCar(at + Vector3(0, 0, -10));
    frames(2);
    ASSERT_TRUE(renderer->enabled());

    car->transform()->setPosition(at);
    frame();
    frame();
    ASSERT_FALSE(renderer->enabled());
    // The hit time is worked back from the return time, since the exact frame of the contact is
    // not known here. A return due at 8.05 s means a hit at 0.05 s.
    const float hitAt = sign->returnTime() - BillboardTrigger::kHiddenSeconds;
    std::vector<Vector3> smoke = puffs();
    ASSERT_EQ(smoke.size(), 4u);
    // The bound comes to about 1.58 m. The player is some 920 m away, so smoke raised at the
    // player's car would miss it by far.
    for (const Vector3& p : smoke) EXPECT_LE(Vector3::distance(p, at), 0.62f * 1.74f + 0.5f) << "at the sign";

    // Out and in again four seconds later: another 8 s from then.
    car->transform()->setPosition(at + Vector3(0, 0, -10));
    while (Time::time() < hitAt + 4.0f) frame();
    // The frames run in the loop above let the overlap end, so moving back in counts as a new
    // entry.
    car->transform()->setPosition(at);
    frames(2);
    const float secondHit = sign->returnTime() - BillboardTrigger::kHiddenSeconds;
    EXPECT_GT(secondHit, hitAt + 3.9f);
    while (Time::time() < hitAt + 8.5f) frame();
    // The second hit came about 4 s after the first, so the sign is now due back near hitAt + 12.
    // At hitAt + 8.5 it would show only if the first timer still counted.
    EXPECT_FALSE(renderer->enabled()) << "the first hit's 8 s no longer count";
    while (Time::time() < secondHit + 8.2f) frame();
    EXPECT_TRUE(renderer->enabled());
    // -1 stands for no return pending.
    EXPECT_EQ(sign->returnTime(), -1.0f);
}

TEST_F(SignTest, ASignWithoutRendererSaysSoOnceAndNeverHides) {
    LogCapture log;
    GameObject* bare = GameObject::create("bare_sign");
    auto* box = bare->addComponent<BoxCollider>();
    box->setIsTrigger(true);
    auto* sign = bare->addComponent<BillboardTrigger>();
    GameObject* car = addCar({0, 0, -10});
    frame();
    car->transform()->setPosition({0, 0, 0});
    frames(3);
    // Without a renderer neither the timer nor the smoke may start, even with the car inside the
    // box for three frames.
    EXPECT_EQ(sign->returnTime(), -1.0f);
    EXPECT_TRUE(puffs().empty());
    EXPECT_EQ(log.count("has no renderer"), 1u);
}

// --- help signs -------------------------------------------------------------------------

class FlasherTest : public DressingTest {
protected:
    // The camera, the player's body and the sign at the origin are all at different points, and
    // the game is in play, which the flasher needs to tick.
    void SetUp() override {
        DressingTest::SetUp();
        eye = addCameraAt("Main Camera", 0);
        eye->gameObject()->addComponent<CamEffects>();
        eye->transform()->setPosition({0, 2, -20});
        enterPlay({0, 0, -5});
        GameObject* sign = GameObject::create("help_sign");
        filter = sign->addComponent<MeshFilter>();
        sign->addComponent<MeshRenderer>();
        flasher = sign->addComponent<MeshFlasher>();
        for (const char* name : {"arrow_0", "arrow_1", "arrow_2"}) {
            // Empty meshes are enough, because they are told apart by pointer and not by content.
            // The filter itself starts with no mesh.
            meshes.push_back(std::make_shared<Mesh>(name));
            flasher->flashMeshes.push_back(meshes.back());
        }
    }
    // The index of the mesh shown, -1 for none.
    int shown() const {
        // Also -1 when the filter holds a mesh that is not one of these three.
        for (size_t i = 0; i < meshes.size(); ++i)
            if (filter->sharedMesh() == meshes[i]) return static_cast<int>(i);
        return -1;
    }
    // Frames until the shown mesh changes (at most 2 s), recording the time.
    int nextChange(float& at) {
        const MeshPtr before = filter->sharedMesh();
        // 120 frames make 2 s, so one frame is 1/60 s. If nothing changes in that time, the
        // present index and time are still returned, and the caller's checks on index or interval
        // have to catch it.
        for (int i = 0; i < 120; ++i) {
            frame();
            if (filter->sharedMesh() != before) break;
        }
        at = Time::time();
        return shown();
    }
    Camera* eye = nullptr;
    MeshFilter* filter = nullptr;
    MeshFlasher* flasher = nullptr;
    std::vector<MeshPtr> meshes;
};

TEST_F(FlasherTest, AHelpSignStepsOneTwoZeroOneEveryFourTenthsOfASecondFacingTheCamera) {
    // A precondition: if the game did not tick, no step would ever come and the failures below
    // would mislead.
    ASSERT_TRUE(StateManager::shouldThingsTick());
    float t0, t1, t2, t3;
    // The index advances before the mesh is shown, so from state 0 the order is 1, 2, 0, 1.
    EXPECT_EQ(nextChange(t0), 1) << "the first step shows the second mesh";
    EXPECT_EQ(nextChange(t1), 2);
    EXPECT_EQ(nextChange(t2), 0);
    EXPECT_EQ(nextChange(t3), 1);
    // The tolerance of 0.02 s covers one frame of rounding (about 0.017 s) but not two (about
    // 0.033 s).
    EXPECT_NEAR(t1 - t0, 0.4f, 0.02f);
    EXPECT_NEAR(t2 - t1, 0.4f, 0.02f);
    EXPECT_NEAR(t3 - t2, 0.4f, 0.02f);
    const Vector3 towards = (eye->transform()->position() - filter->transform()->position()).normalized();
    EXPECT_GT(Vector3::dot(filter->transform()->forward(), towards), 0.9999f);
}

TEST_F(FlasherTest, AMissionBlanksTheSignAndItResumesAsSoonAsTheMissionEnds) {
    float at;
    // Waits until the sign shows a mesh, so that the blank filter checked below is a real change
    // and not the starting state.
    nextChange(at);
    GameObject* mission = GameObject::create("mission");
    MissionManager::currentMission = mission->addComponent<MissionHandler>();
    // 90 frames are 1.5 s, longer than three flash steps, so a sign still stepping during the
    // mission would have shown a mesh again.
    frames(90);
    EXPECT_EQ(flasher->helpMeshState(), -1);
    EXPECT_EQ(filter->sharedMesh(), nullptr);
    MissionManager::currentMission.reset();
    frame();
    // The first frame after the mission only moves the state from -1 back to 0. The next one
    // advances it to 1 and shows that mesh, without waiting out another 0.4 s.
    EXPECT_EQ(flasher->helpMeshState(), 0);
    frame();
    EXPECT_EQ(shown(), 1) << "flashing resumes at the next frame";
}

TEST_F(FlasherTest, AnEmptyArrayOrAMissingFilterNeverChangesAnything) {
    flasher->flashMeshes.clear();
    // A mesh is set by hand so that both a step and a blanking would be noticed. 60 frames are 1
    // s, time for two steps.
    filter->setSharedMesh(meshes[2]);
    frames(60);
    EXPECT_EQ(shown(), 2);
    EXPECT_EQ(flasher->helpMeshState(), 0);

    LogCapture log;
    GameObject* bare = GameObject::create("bare_help");
    auto* lone = bare->addComponent<MeshFlasher>();
    // This one has a mesh to show but no filter to show it on, the opposite of the case above. Its
    // state must stay at 0, with one message for all 60 frames.
    lone->flashMeshes = {meshes[0]};
    frames(60);
    EXPECT_EQ(lone->helpMeshState(), 0);
    EXPECT_EQ(log.count("has no mesh filter"), 1u);
}

}  // namespace
