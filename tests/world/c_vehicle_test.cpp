// The traffic-car world object: when a car may be seen and at what detail,
// its body mesh, its reset, and its two helpers. Cars are the content's
// traffic templates; the grid's part (asking showMesh, ticking shown cars)
// is done by hand.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "content/src/traffic/traffic.h"
#include "core/game_manager.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/math/random.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/game_object.h"
#include "engine/scene/resources.h"
#include "engine/scene/transform.h"
#include "races/ai_handler.h"
#include "tests/support/statics.h"
#include "vehicles/cam_effects.h"
#include "vehicles/motorcycle_controller.h"
#include "vehicles/vehicle_audio.h"
#include "world/c_object_manager.h"
#include "world/c_vehicle.h"
#include "world/car_debugger.h"
#include "world/car_scaler.h"

namespace {

using namespace engine;

// The process id in the folder name keeps test processes that run side by side from opening, or at
// teardown deleting, each other's preference store.
std::filesystem::path prefsPath() {
    return std::filesystem::temp_directory_path() / ("citydrive_world_test_" + std::to_string(::getpid())) / "prefs.sqlite";
}

// Every test works on the same small stage: a camera 2 m above the origin looking along +z, so a
// car's z is nearly its distance (60 m gives 60.03), and two ground colliders of which one is
// tagged "Road". A test places a car, turns the camera or swaps the ground, then calls pass for
// one grid step.
class TrafficCarTest : public ::testing::Test {
protected:
    // The static reset comes first because the preferences, physics world, templates and camera
    // set up below would otherwise be exposed to it. The folder is made before the store is opened
    // in it.
    void SetUp() override {
        citydrive_test::resetAllStatics();
        std::filesystem::create_directories(prefsPath().parent_path());
        PlayerPrefs::open(prefsPath());
        PhysicsWorld::install();
        traffic::registerTrafficTemplates();
        GameObject* view = GameObject::create("camera");
        view->transform()->setPosition({0, 2, 0});
        CamEffects::currentCamera = view->addComponent<Camera>();
        road_ = GameObject::create("road")->addComponent<BoxCollider>();
        road_->gameObject()->setTag("Road");
        grass_ = GameObject::create("grass")->addComponent<BoxCollider>();
    }
    // Also called from inside a test body to rebuild the world between table rows, so it has to
    // bear running more than once. The error_code form of remove_all keeps a failed deletion from
    // throwing.
    void TearDown() override {
        citydrive_test::resetAllStatics();
        std::error_code ec;
        std::filesystem::remove_all(prefsPath().parent_path(), ec);
    }

    // A started traffic car (hidden, as it starts) on the ground at (x, z).
    static CVehicle* car(float x, float z, int forceMesh = -1) {
        GameObject* copy = Object::instantiate(Resources::load(traffic::kTemplates[0]), {x, 0, z}, Quaternion::identity());
        auto* vehicle = copy->getComponent<CVehicle>();
        vehicle->forceMeshID = forceMesh;
        // forceMeshID has to be set before this point: the frame below starts the car, and
        // BodyMeshChoice expects the forced body to be on it by then.
        vehicle->setEnabled(true);
        Engine::runFrame(0.02f);
        return vehicle;
    }
    static void turnCamera(float yaw) { CamEffects::currentCamera->transform()->setRotation(Quaternion::euler(0, yaw, 0)); }
    // Writes the ground hit straight into the controller's cache, so no ray has to find the
    // ground. The collider passed in decides what the car stands on, wherever that box really
    // lies; the tag on its object tells road from grass.
    void standOn(CVehicle* v, Collider* ground) {
        Motorcycle_Controller* mc = v->myController.get();
        mc->gotCachedHit = true;
        mc->cachedHitCollider = ground;
    }
    // The grid's step for one car: ask, and tick a shown one.
    static bool pass(CVehicle* v) {
        // The result is showMesh's own answer, not the object's active flag, which is why the
        // tests compare the two separately. Tick is skipped for a hidden car, so whatever Tick
        // does cannot be expected after a false.
        const bool shown = v->showMesh(true, false);
        if (shown) v->Tick();
        return shown;
    }
    // Body and audio have to agree: the first high-detail object on, the first low-detail one off,
    // the audio enabled. A mixed state fails both this and lowDetail, so neither is simply the
    // opposite of the other. Both lists must hold at least one entry, as front() on an empty
    // vector is undefined.
    static bool highDetail(CVehicle* v) {
        return v->highQualityObjects.front()->activeSelf() && !v->lowQualityObjects.front()->activeSelf() &&
               v->getComponent<VehicleAudio>()->enabled();
    }
    static bool lowDetail(CVehicle* v) {
        return !v->highQualityObjects.front()->activeSelf() && v->lowQualityObjects.front()->activeSelf() &&
               !v->getComponent<VehicleAudio>()->enabled();
    }

    Collider* road_ = nullptr;
    Collider* grass_ = nullptr;
};

TEST_F(TrafficCarTest, ShownOnlyInFrontBetweenFiftyAndOneTwentyMetresAndKeptClose) {
    // Each row asks twice, because the answer depends on whether the car is already showing. At 40
    // m a shown car stays and turns to high detail, while at 30 m a hidden one stays hidden. With
    // the camera turned away, 5 m is near enough to stay and 20 m is not.
    const struct {
        const char* name;
        float firstZ;  // where it is first asked, camera looking +z
        bool firstShown;
        float thenZ;  // then moved here
        float cameraYaw;
        bool thenShown, thenHigh;
    } cases[] = {
        {"hidden at 30 m in front stays hidden", 30, false, 30, 0, false, false},
        {"at 60 m it shows at low detail, within 50 m high", 60, true, 40, 0, true, true},
        {"beyond 120 m it stays hidden", 130, false, 125, 0, false, false},
        {"shown at 5 m it stays when the camera turns away", 60, true, 5, 180, true, true},
        {"shown at 20 m it hides when the camera turns away", 60, true, 20, 180, false, false},
        {"behind the camera at 60 m it stays hidden", -60, false, -70, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a new world with a new camera facing +z; otherwise a row that turned the
        // camera by 180 degrees would pass that on to the next.
        TearDown();
        SetUp();
        CVehicle* v = car(0, c.firstZ);
        EXPECT_FALSE(v->gameObject()->activeSelf());
        EXPECT_EQ(pass(v), c.firstShown);
        EXPECT_EQ(v->gameObject()->activeSelf(), c.firstShown);
        if (c.firstShown) {
            EXPECT_TRUE(lowDetail(v));
        }
        v->transform()->setPosition({0, 0, c.thenZ});
        turnCamera(c.cameraYaw);
        EXPECT_EQ(pass(v), c.thenShown);
        EXPECT_EQ(v->gameObject()->activeSelf(), c.thenShown);
        // Detail is compared for a shown car alone, so the thenHigh value in the rows that end
        // hidden has no effect.
        if (c.thenShown) {
            EXPECT_EQ(highDetail(v), c.thenHigh);
        }
    }
}

TEST_F(TrafficCarTest, AHiddenCarNeverPopsUpCloseByAndComesBackFarOff) {
    CVehicle* v = car(0, 60);
    ASSERT_TRUE(pass(v));
    v->transform()->setPosition({0, 0, 20});
    turnCamera(180);
    EXPECT_FALSE(pass(v));
    turnCamera(0);  // in view again, but within 50 m
    // Each refused pass leaves the car hidden, so all three distances are asked from the hidden
    // state; 49 m is just short of the limit and 55 m below is just past it.
    for (float z : {20.0f, 35.0f, 49.0f}) {
        v->transform()->setPosition({0, 0, z});
        EXPECT_FALSE(pass(v)) << z;
    }
    v->transform()->setPosition({0, 0, 55});
    EXPECT_TRUE(pass(v));
}

TEST_F(TrafficCarTest, AppearingUprightAndOnlyBackOnTheRoad) {
    // On its roof where nobody sees it: upright the moment it is shown.
    CVehicle* flipped = car(0, 60);
    flipped->transform()->setRotation(Quaternion::euler(0, 0, 180));
    // Up.y is the cosine of the roll, -1 at 180 degrees. Checking it first proves the car really
    // was on its roof, so the upright result must come from the pass.
    ASSERT_LT(flipped->transform()->up().y, -0.9f);
    EXPECT_TRUE(pass(flipped));
    EXPECT_GT(flipped->transform()->up().y, 0.99f);

    // Once found on a road, it comes back only on a road.
    CVehicle* v = car(10, 60);
    standOn(v, road_);
    ASSERT_TRUE(pass(v));
    EXPECT_TRUE(v->beenOnRoad);
    turnCamera(180);
    EXPECT_FALSE(pass(v));
    // beenOnRoad is true by now, so grass alone is enough to refuse a car that is in front of the
    // camera at 60 m, a distance at which it may otherwise appear.
    standOn(v, grass_);
    turnCamera(0);
    EXPECT_FALSE(pass(v));
    standOn(v, road_);
    EXPECT_TRUE(pass(v));
    // Never on a road yet: shown off it too.
    CVehicle* fresh = car(-10, 60);
    standOn(fresh, grass_);
    EXPECT_TRUE(pass(fresh));
    EXPECT_FALSE(fresh->beenOnRoad);
}

TEST_F(TrafficCarTest, ShowingAskesTheDriverForANewDestinationAndTicksCopyParked) {
    CVehicle* v = car(0, 60);
    AIHandler* driver = v->myHandler.get();
    ASSERT_NE(driver, nullptr);
    // Set to a value other than init beforehand, so that finding init after the pass shows that
    // the pass itself changed it.
    driver->setUpdateReason(AIHandler::reasonType::dontupdate);
    v->parked = true;
    ASSERT_TRUE(pass(v));
    EXPECT_EQ(driver->updateReason(), AIHandler::reasonType::init);
    EXPECT_TRUE(driver->parked);
    // The agent never moves the car.
    EXPECT_FALSE(v->navAgent->updatePosition());
    EXPECT_FALSE(v->navAgent->updateRotation());
    // Hidden: its scripts off with it.
    turnCamera(180);
    v->transform()->setPosition({0, 0, 30});
    EXPECT_FALSE(pass(v));
    EXPECT_FALSE(v->getComponent<VehicleAudio>()->enabled());
    EXPECT_FALSE(v->lowQualityObjects.front()->activeSelf());
}

TEST_F(TrafficCarTest, BodyMeshChoice) {
    CVehicle* forced = car(0, 0, 2);
    EXPECT_EQ(forced->meshID, 2);
    // One index picks from both lists, so the near and distant bodies of a car match.
    EXPECT_EQ(forced->hiMeshFilters.front()->sharedMesh(), forced->hiSharedMeshes[2]);
    EXPECT_EQ(forced->loMeshFilters.front()->sharedMesh(), forced->loSharedMeshes[2]);

    // Three bodies drawn at random: the last never.
    CVehicle* v = forced;
    v->hiSharedMeshes.resize(3);
    v->loSharedMeshes.resize(3);
    v->forceMeshID = -1;
    std::set<int> drawn;
    for (int i = 0; i < 1000; ++i) {
        // With 1000 draws, missing either of the two expected bodies by chance is practically
        // impossible, so the exact set comparison is stable.
        v->chooseMesh();
        drawn.insert(v->meshID);
    }
    EXPECT_EQ(drawn, (std::set<int>{0, 1}));

    // Scene data it cannot use: logged, the draw kept within the lists.
    const struct {
        const char* name;
        int hi, lo, force;
        const char* logged;
        bool loKept;  // the low-detail filter keeps its mesh
    } cases[] = {
        {"forced past the list", 4, 4, 7, "forced to body 7 of 4", false},
        {"a shorter low-detail list, forced to its missing entry", 4, 2, 3, "4 high-detail and 2 low-detail", true},
        {"no meshes at all", 0, 0, -1, "has mesh filters but no body meshes", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CVehicle* w = car(0, 0);
        // Remembered before the lists are cut, since the kept mesh may no longer be in the list
        // afterwards.
        const MeshPtr loBefore = w->loMeshFilters.front()->sharedMesh();
        w->hiSharedMeshes.resize(static_cast<size_t>(c.hi));
        w->loSharedMeshes.resize(static_cast<size_t>(c.lo));
        w->forceMeshID = c.force;
        LogCapture log;
        w->chooseMesh();
        EXPECT_TRUE(log.contains(c.logged));
        if (c.hi > 0) {
            EXPECT_GE(w->meshID, 0);
            EXPECT_LT(w->meshID, c.hi);
        }
        if (c.loKept) {
            EXPECT_EQ(w->loMeshFilters.front()->sharedMesh(), loBefore);
        }
    }
}

TEST_F(TrafficCarTest, RaceStartPutsEveryCarBackAtItsPlacedPose) {
    std::vector<CVehicle*> cars;
    for (int i = 0; i < 3; ++i) {
        CVehicle* v = car(20.0f * static_cast<float>(i), 60);
        v->transform()->setRotation(Quaternion::euler(0, 30.0f * static_cast<float>(i), 0));
        cars.push_back(v);
    }
    // Started again at those poses (the start records them).
    for (CVehicle* v : cars) v->setInitialValues();
    ASSERT_TRUE(pass(cars[0]));  // one shown, two hidden
    for (CVehicle* v : cars) {
        v->transform()->setPositionAndRotation({300, 5, -40}, Quaternion::euler(30, 100, 160));
        v->beenOnRoad = true;
    }
    // Takes no list of cars, so it must reach the hidden ones by itself; the loop below holds the
    // shown car and both hidden cars to the same result.
    CObjectManager::ResetTraffic();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Transform* t = cars[static_cast<size_t>(i)]->transform();
        EXPECT_NEAR((t->position() - Vector3(20.0f * static_cast<float>(i), 0, 60)).magnitude(), 0.0f, 1e-4f);
        EXPECT_NEAR(Quaternion::angle(t->rotation(), Quaternion::euler(0, 30.0f * static_cast<float>(i), 0)), 0.0f, 0.05f);
        EXPECT_FALSE(cars[static_cast<size_t>(i)]->beenOnRoad);
        EXPECT_EQ(cars[static_cast<size_t>(i)]->myHandler->updateReason(), AIHandler::reasonType::recover);
    }
}

TEST_F(TrafficCarTest, TheScalerGrowsTheDistantBodyAndTheDebuggerMirrorsTheState) {
    CVehicle* v = car(0, 60);
    auto* debugger = v->gameObject()->addComponent<CarDebugger>();
    debugger->objEnabled = GameObject::create("marker_enabled");
    debugger->objSub = GameObject::create("marker_sub");
    ASSERT_TRUE(pass(v));
    CarScaler* scaler = v->myScaler.get();
    ASSERT_NE(scaler, nullptr);
    EXPECT_TRUE(scaler->enabled());
    Transform* box = v->lowQualityObjects.front()->transform();
    // Starts below any real scale so the first comparison passes; from then on the box may grow or
    // pause but not shrink.
    float last = -1.0f;
    int frames = 0;
    // The cap ends the loop if the scaler never switches itself off. The remainder is 0.0102 after
    // 55 frames and 0.0094 after 56, and the exact comparison with 1 below requires the last gap
    // to be closed in one step.
    while (scaler->enabled() && frames < 400) {
        Engine::runFrame(0.02f);
        EXPECT_GE(box->localScale().x, last);
        last = box->localScale().x;
        ++frames;
    }
    EXPECT_EQ(box->localScale(), Vector3(1, 1, 1));
    // (1 - s) shrinks by 8 % a frame: from 1 to below 0.01 in about 56 frames.
    EXPECT_NEAR(frames, 56, 3);
    EXPECT_TRUE(debugger->objEnabled->activeSelf());
    EXPECT_FALSE(debugger->objSub->activeSelf());
    v->transform()->setPosition({0, 0, 40});
    pass(v);
    // The pass at 40 m changes the detail; this frame gives the debugger its turn to copy it to
    // the marker.
    Engine::runFrame(0.02f);
    EXPECT_TRUE(debugger->objSub->activeSelf());
}

// The result lies above -180 and up to 180 inclusive: 180 stays, 181 becomes 181 - 360 = -179, and
// 725 loses two turns to give 5. Infinite and NaN input gives 0; a NaN result would fail the
// comparison.
TEST_F(TrafficCarTest, FixAngleFoldsIntoAHalfTurnEitherWay) {
    const struct {
        float in, out;
    } cases[] = {{0, 0}, {180, 180}, {181, -179}, {-181, 179}, {360, 0}, {-720, 0}, {725, 5},
                 {mathf::Infinity, 0}, {-mathf::Infinity, 0}, {NAN, 0}};
    for (const auto& c : cases) EXPECT_NEAR(CVehicle::fixAngle(c.in), c.out, 1e-3f) << c.in;
    // Huge angles fold at once, not in 360-degree steps.
    for (float huge : {1e20f, -3e38f}) {
        EXPECT_GT(CVehicle::fixAngle(huge), -180.0f);
        EXPECT_LE(CVehicle::fixAngle(huge), 180.0f);
    }
}

}  // namespace
