/*
 * Checks small helper components that remove a panel after a delay, switch a target back on,
 * delete editor objects or show a hidden renderer. Some tests call fixedUpdate by hand, which pins
 * the exact step; others run whole frames, which shows how the engine's clock and start-up reach
 * the component. Results are read from the scene itself, through component lookups, names and
 * active flags.
 */
#include "core/small_components.h"

#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/ui/ui_panel.h"
#include "tests/core/core_fixture.h"

namespace {

using engine::GameObject;

class SmallComponentsTest : public CoreTest {};

TEST_F(SmallComponentsTest, DestroyPanelRemovesThePanelOnItsTwentyFifthStep) {
    GameObject* object = GameObject::create("splash");
    object->addComponent<engine::UIPanel>();
    auto* destroyer = object->addComponent<DestroyPanel>();
    // The handle turns empty when the component is destroyed, so it can still be asked after the
    // last step, when the raw pointer no longer may be used.
    engine::Handle<DestroyPanel> handle(destroyer);
    for (int step = 1; step <= 24; ++step) {
        destroyer->fixedUpdate();
        ASSERT_NE(object->getComponent<engine::UIPanel>(), nullptr) << step;
    }
    // Step 25 removes both the panel and the DestroyPanel component itself.
    destroyer->fixedUpdate();
    EXPECT_EQ(object->getComponent<engine::UIPanel>(), nullptr);
    EXPECT_FALSE(handle);
    EXPECT_NE(GameObject::find("splash"), nullptr);  // the object itself stays
}

TEST_F(SmallComponentsTest, DestroyPanelWaitsForPhysicsStepsWhileTimeIsFrozen) {
    GameObject* object = GameObject::create("splash");
    object->addComponent<engine::UIPanel>();
    object->addComponent<DestroyPanel>();
    // At this scale 120 frames of 1/60 s give about 2 microseconds of game time, far less than one
    // physics step of 0.02 s, so the countdown does not advance.
    engine::Time::setTimeScale(1e-6f);
    frames(120);  // two seconds of frames, barely any game time
    EXPECT_NE(object->getComponent<engine::UIPanel>(), nullptr);
    engine::Time::setTimeScale(1.0f);
    frames(40);  // 0.67 s: more than 25 steps of 0.02 s
    EXPECT_EQ(object->getComponent<engine::UIPanel>(), nullptr);
}

TEST_F(SmallComponentsTest, KeepObjectAwakeSwitchesItsTargetBackOn) {
    GameObject* target = GameObject::create("sign");
    auto* keeper = GameObject::create("keeper")->addComponent<KeepObjectAwake>();
    keeper->fixedUpdate();  // no target: nothing to do
    keeper->targetObject = target;
    target->setActive(false);
    keeper->fixedUpdate();
    EXPECT_TRUE(target->activeSelf());
}

TEST_F(SmallComponentsTest, EditorObjectsGoAtStartAndHiddenRenderersShowInPlay) {
    GameObject::create("gizmo")->addComponent<EditorOnly>();
    GameObject::create("editor_camera")->addComponent<EditorPlayOnly>();
    // A single frame is enough for both objects to start and be gone from name lookup.
    frame();
    EXPECT_EQ(GameObject::find("gizmo"), nullptr);
    EXPECT_EQ(GameObject::find("editor_camera"), nullptr);

    // Hidden while the template was edited; drawn once it is in the game.
    GameObject* hidden = engine::Primitives::create(engine::PrimitiveType::Cube, "hidden");
    // The object is inactive while it is prepared, so the renderer is already off when the
    // component comes to life. No frame runs before the check: the renderer has to be on by the
    // time setActive(true) returns.
    hidden->setActive(false);
    hidden->getComponent<engine::MeshRenderer>()->setEnabled(false);
    hidden->addComponent<UnHideDuringPlay>();
    hidden->setActive(true);
    EXPECT_TRUE(hidden->getComponent<engine::MeshRenderer>()->enabled());
}

}  // namespace
