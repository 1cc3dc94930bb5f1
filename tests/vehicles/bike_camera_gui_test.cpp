// The bike follow camera and the bike dashboard, which no scene of the game
// places, each in a small scene of its own.

#include <gtest/gtest.h>

#include "engine/physics/box_collider.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_sprite.h"
#include "tests/vehicles/bike_fixture.h"
#include "vehicles/bike_camera.h"
#include "vehicles/bike_gui.h"

namespace vehicle_test {

namespace {

// Places the camera or the dashboard beside a fixture bike and checks what it computed after a
// known number of 0.02 s frames.
class BikeCameraTest : public BikeTest {
protected:
    // The Camera goes on before the BikeCamera that works with it, and the target is set before
    // any frame has run. A null target is allowed; the R test uses one.
    BikeCamera* cameraOn(Transform* target) {
        GameObject* o = GameObject::create("bike_camera");
        o->addComponent<Camera>();
        auto* camera = o->addComponent<BikeCamera>();
        camera->target = target;
        return camera;
    }
    // Down and up each get a whole frame, so a second press of the same key counts as a new one.
    // What a test checks afterwards is the state one frame after the key was down.
    static void press(KeyCode key) {
        // The platform phase turns injected keys into the frame's state.
        Input::injectKeyDown(key);
        Input::update(0.02f);
        steps(1);
        Input::injectKeyUp(key);
        Input::update(0.02f);
        steps(1);
    }
};

}  // namespace

TEST_F(BikeCameraTest, FollowsBehindAndAboveCyclesItsFixedViewsAndWidensWithSpeed) {
    BikeControl* bike = spawnBike({0, 0, 0}, 30.0f);
    BikeCamera* camera = cameraOn(bike->transform());
    // Both views stand far outside the 5 m follow distance, so a position check can't mistake one
    // for the other.
    for (Vector3 at : {Vector3(50, 10, 0), Vector3(-50, 5, 20)}) {
        GameObject* view = GameObject::create("view");
        view->transform()->setPosition(at);
        view->transform()->setRotation(Quaternion::euler(10, 90, 0));
        camera->cameraSwitchView.emplace_back(view->transform());
    }
    steps(150);  // 3 s: the yaw has caught up
    Transform* t = camera->transform();
    EXPECT_NEAR(t->eulerAngles().x, 20.0f, 0.01f);
    EXPECT_NEAR(t->eulerAngles().y, 30.0f, 0.1f);
    // The camera looks at a point one metre above the bike's root, and its distance is measured
    // from there.
    const Vector3 look = bike->transform()->position() + Vector3::up;
    EXPECT_NEAR((t->position() - look).magnitude(), 5.0f, 0.01f) << "nothing in the way: the whole distance";
    EXPECT_FLOAT_EQ(camera->getComponent<Camera>()->fieldOfView, 60.0f);

    // A wall behind on the line-of-sight layers: the camera comes in front of it.
    GameObject* wall = GameObject::create("wall");
    // The wall's centre is 3 m back along the view line and the wall is 0.2 m thick. It isn't
    // turned with the camera, so at 20 degrees of pitch and 30 of yaw the line meets its near face
    // at about 3 - 0.1 / (cos 20 * cos 30) = 2.88 m, inside the tolerance around 2.9.
    wall->transform()->setPosition(look - t->forward() * 3.0f);
    wall->addComponent<BoxCollider>()->setSize({10, 10, 0.2f});
    camera->lineOfSightMask = 1u;
    steps(2);
    EXPECT_NEAR((t->position() - look).magnitude(), 2.9f, 0.05f);
    // The wall stays in the scene; with the mask left on it would still shorten the 5 m expected
    // below.
    camera->lineOfSightMask = 0;

    // C: the fixed views in turn, then back to the follow view in the same frame.
    press(KeyCode::C);
    // Switch 0 is the follow view and the fixed views count from 1, so 1 shows the first entry of
    // cameraSwitchView.
    EXPECT_EQ(camera->Switch, 1);
    EXPECT_EQ(t->position(), Vector3(50, 10, 0));
    press(KeyCode::C);
    EXPECT_EQ(t->position(), Vector3(-50, 5, 20));
    press(KeyCode::C);
    EXPECT_EQ(camera->Switch, 0);
    EXPECT_NEAR((t->position() - (bike->transform()->position() + Vector3::up)).magnitude(), 5.0f, 0.01f);
    camera->putCameraOnLoopView();  // view 4 of 2: the follow view stands in
    steps(1);
    EXPECT_NEAR((t->position() - (bike->transform()->position() + Vector3::up)).magnitude(), 5.0f, 0.01f);
    camera->removeCameraFromViewLoop();

    ASSERT_TRUE(reach(bike, 100.0f));
    steps(1);
    // At 100 km/h this gives 100 / 10 + 60 = 70 degrees; the cap of 90 takes 300 km/h. The 0.5
    // tolerance allows for a speed 5 km/h apart.
    EXPECT_NEAR(camera->getComponent<Camera>()->fieldOfView, std::min(90.0f, bike->speed / 10.0f + 60.0f), 0.5f);
}

TEST_F(BikeCameraTest, ATargetWithoutABikeIsReportedOnceAndRTakesTheGameManagersLoad) {
    GameObject* crate = GameObject::create("crate");
    BikeCamera* camera = cameraOn(crate->transform());
    camera->transform()->setPosition({1, 2, 3});
    LogCapture log;
    steps(10);
    EXPECT_EQ(log.count("BikeCamera: target crate has no BikeControl; the camera stays put"), 1);
    EXPECT_EQ(camera->transform()->position(), Vector3(1, 2, 3));

    // R reloads the scene through the game manager (loading panel, markers
    // and missions cleared), which outlives the load.
    Object::dontDestroyOnLoad(manager_->gameObject());
    SceneManager::registerScene("bike_camera_scene", 5, [] { GameObject::create("scene_marker"); });
    SceneManager::loadScene("bike_camera_scene");
    steps(2);
    // A handle turns false once its object is destroyed, which tells the old marker from the new
    // one of the same name that the reload creates.
    Handle<GameObject> marker(GameObject::find("scene_marker"));
    ASSERT_TRUE(marker);
    // A panel the game manager shows: its loads take every panel down first.
    GameObject* panel = GameObject::create("some_panel");
    Object::dontDestroyOnLoad(panel);
    manager_->displayPrefab(panel);
    ASSERT_TRUE(panel->activeSelf());
    // Without a target there is nothing to follow, yet R must still be read.
    cameraOn(nullptr);
    press(KeyCode::R);
    steps(10);
    EXPECT_FALSE(marker) << "the scene was loaded again";
    EXPECT_NE(GameObject::find("scene_marker"), nullptr);
    EXPECT_TRUE(GameManager::Instance);
    EXPECT_FALSE(panel->activeSelf()) << "by the game manager's load";
}

TEST_F(BikeCameraTest, TheDashboardShowsGearSpeedRevsAndNitroWhileRunning) {
    GameObject* original = Resources::load(bike_template::kBikeTemplate);
    GameObject* copy = Object::instantiate(original, {0, 0, 0}, Quaternion::identity());
    auto* gui = copy->addComponent<BikeGUI>();
    gui->speedText = GameObject::create("speed")->addComponent<UILabel>();
    gui->GearText = GameObject::create("gear")->addComponent<UILabel>();
    gui->tachometerNeedle = GameObject::create("needle")->addComponent<UISprite>();
    gui->barShiftGUI = GameObject::create("bar")->addComponent<UISprite>();
    GameObject* panel = GameObject::create("touchometer");
    panel->setActive(false);
    gui->touchometerPrefab = panel;
    // The labels, sprites and panel are wired before the copy goes active, so the dashboard has
    // them from its first frame.
    copy->setActive(true);
    BikeControl* bike = copy->getComponent<BikeControl>();

    steps(5);
    ASSERT_TRUE(gui->spawned);
    GameObject* shown = gui->touchometerGameObject.get();
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->activeSelf()) << "hidden until it runs";
    gui->isRunning = true;
    steps(1);
    EXPECT_TRUE(shown->activeSelf());
    EXPECT_EQ(gui->GearText->text(), "N");
    EXPECT_EQ(gui->GearText->color(), Color::white);

    ASSERT_TRUE(reach(bike, 40.0f));
    // reach() lets go of the throttle when it returns, so it is pressed again for the driving
    // readout.
    bike->setKey("forward", true, false);
    steps(1);
    // The cast drops the fraction: 40.7 km/h reads "40".
    EXPECT_EQ(gui->speedText->text(), std::to_string(static_cast<int>(bike->speed)));
    EXPECT_EQ(gui->GearText->text(), std::to_string(bike->currentGear));
    EXPECT_EQ(gui->GearText->color(), Color::green);
    // 3000 revs give 3000 / 20 - 175 = -25 degrees, and the upper stop of 90 is met at 5300.
    EXPECT_NEAR(gui->thisAngle, mathf::clamp(bike->motorRPM / 20.0f - 175.0f, -180.0f, 90.0f), 1e-3f);
    const float needle = gui->tachometerNeedle->transform()->localEulerAngles().z;
    // The needle turns by the negated angle, and Euler angles may come back a full turn away, such
    // as 335 for -25. Comparing sines makes the two equal.
    EXPECT_NEAR(std::sin(needle * mathf::Deg2Rad), std::sin(-gui->thisAngle * mathf::Deg2Rad), 1e-3f);
    bike->powerShift = 40.0f;
    steps(1);
    // Compared with the live reserve and not with 0.4, since the step itself may change
    // powerShift.
    EXPECT_NEAR(gui->barShiftGUI->transform()->localScale().x, bike->powerShift / 100.0f, 1e-3f);
    EXPECT_FLOAT_EQ(gui->barShiftGUI->transform()->localScale().y, 0.7f);

    // Rolling back in reverse: "R" in red.
    bike->setKey("forward", false, false);
    bike->currentGear = 0;
    // Holds off the gearbox for 10 s, so gear 0 survives the step that is checked.
    bike->shiftDelay = Time::timeSinceLevelLoad() + 10.0f;
    body(bike)->setVelocity(bike->transform()->forward() * -3.0f);
    steps(1);
    EXPECT_EQ(gui->GearText->text(), "R");
    EXPECT_EQ(gui->GearText->color(), Color::red);

    gui->isRunning = false;
    steps(1);
    EXPECT_FALSE(shown->activeSelf());

    // Placed beside nothing to read, or with no panel template: one line each.
    LogCapture log;
    GameObject* bare = GameObject::create("bare_dash");
    bare->addComponent<BikeGUI>()->isRunning = true;
    // A second dashboard on the same bike: it finds the BikeControl, so the unset panel is all it
    // has to report.
    auto* noPanel = copy->addComponent<BikeGUI>();
    noPanel->isRunning = true;
    steps(5);
    EXPECT_EQ(log.count("BikeGUI: bare_dash has no BikeControl; the dashboard stays blank"), 1);
    EXPECT_EQ(log.count("has no touch panel template; it shows none"), 1);
}

}  // namespace vehicle_test
