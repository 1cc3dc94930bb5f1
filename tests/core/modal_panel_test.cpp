// Modal panels stop pointer input from reaching what lies under them, with
// real presses through the platform input and the UI event system.

#include "core/modal_panel.h"

#include <map>

#include "engine/platform/platform_system.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_panel.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_texture.h"
#include "tests/core/core_fixture.h"

namespace {

using engine::GameObject;
using engine::Vector2;

// A menu with a button over the whole screen, a return dialog and a quit
// dialog above it, as the first scene stacks them.
class ModalPanelTest : public CoreTest {
protected:
    engine::UIRoot* root = nullptr;
    GameObject* menu = nullptr;
    GameObject* returnDialog = nullptr;
    GameObject* quitDialog = nullptr;
    std::map<std::string, int> clicks;

    void SetUp() override {
        CoreTest::SetUp();
        // Input, screen, camera and renderer keep static state, so they are reset before the scene
        // is built and again after it is torn down.
        resetPlatform();
        engine::Screen::setSize(1280, 720);
        engine::Engine::addSystem(std::make_unique<engine::HeadlessPlatformSystem>());
        engine::Engine::addSystem(std::make_unique<engine::UISystem>());
        GameObject* rootObject = GameObject::create("UI Root");
        root = rootObject->addComponent<engine::UIRoot>();
        // Equal to the screen height, so one virtual pixel of the root is one screen pixel and the
        // positions below can be read as screen distances.
        root->manualHeight = 720;

        menu = panel("menu", PanelDepth::menus);
        // Covers the whole screen, so any press that slips past a dialog is recorded as "under".
        button(menu, "under", 1280, 720, {0, 0});
        returnDialog = panel("return", PanelDepth::returnDialog);
        ModalPanel::install(returnDialog, PanelDepth::returnDialog);
        box(returnDialog);
        button(returnDialog, "garage", 220, 64, {-140, -70});
        quitDialog = panel("quit", PanelDepth::quitDialog);
        ModalPanel::install(quitDialog, PanelDepth::quitDialog);
        box(quitDialog);
        button(quitDialog, "back_to_game", 220, 64, {-250, -80});
        returnDialog->setActive(false);
        quitDialog->setActive(false);
        frame();
    }
    void TearDown() override {
        // The scene goes first and the static state it was using is reset only afterwards.
        CoreTest::TearDown();
        resetPlatform();
    }
    static void resetPlatform() {
        engine::Input::resetStatics();
        engine::Screen::resetStatics();
        engine::Camera::resetStatics();
        engine::RenderSystem::resetStatics();
    }

    GameObject* panel(const char* name, int depth) {
        GameObject* p = GameObject::create(name, root->transform());
        p->addComponent<engine::UIPanel>()->setDepth(depth);
        return p;
    }
    // The box has no click listener, so a press that lands on it records nothing. Its depth of 1
    // keeps it behind the buttons at 2.
    static void box(GameObject* parent) {
        auto* t = GameObject::create("box", parent->transform())->addComponent<engine::UITexture>();
        t->setDimensions(760, 360);
        t->setDepth(1);
    }
    void button(GameObject* parent, const std::string& name, float w, float h, Vector2 at) {
        GameObject* b = GameObject::create(name, parent->transform());
        b->transform()->setLocalPosition({at.x, at.y, 0});
        auto* t = b->addComponent<engine::UITexture>();
        t->setDimensions(w, h);
        t->setDepth(2);
        b->addComponent<engine::UIButton>();
        // The name is captured by value because the listener outlives this call.
        engine::UIEventListener::get(b)->onClick = [this, name](GameObject*) { ++clicks[name]; };
    }

    // A press and release at a point of the root (virtual pixels from the centre);
    // the name of what was clicked, or "" when nothing was.
    std::string clickAt(Vector2 rootPoint) {
        clicks.clear();
        const Vector2 screen = root->rootToScreen(rootPoint);
        engine::Input::injectMousePosition(screen);
        engine::Input::injectMouseButton(0, true);
        // Press and release get a frame each, so the event system sees the button down before it
        // sees it go up.
        frame();
        engine::Input::injectMouseButton(0, false);
        frame();
        std::string hit;
        // Names are joined, so a press that reached two buttons gives a string such as
        // "garageunder" and matches no expected value.
        for (auto& [name, count] : clicks) hit += name;
        return hit;
    }
};

TEST_F(ModalPanelTest, PressesNeverReachWhatLiesUnderAnOpenModalPanel) {
    struct Case {
        const char* name;
        bool returnOpen, quitOpen;
        Vector2 at;
        const char* clicked;
    };
    // The garage button is 220 by 64 around (-140, -70), so it spans x -250 to -30 and y -102 to
    // -38, and (-60, -90) hits it. With the quit dialog open the same point lies inside that
    // dialog's box but right of its button, which ends at x -140, so nothing may be clicked.
    const Case cases[] = {
        {"nothing modal: the menu takes it", false, false, {0, 0}, "under"},
        {"return dialog: its own button", true, false, {-60, -90}, "garage"},
        {"return dialog: inside its box", true, false, {200, 100}, ""},
        {"return dialog: the screen's corner", true, false, {-620, 340}, ""},
        {"quit dialog over the return dialog's button", true, true, {-60, -90}, ""},
        {"quit dialog: its own button", true, true, {-250, -80}, "back_to_game"},
        {"quit dialog alone, outside its box", false, true, {600, -330}, ""},
        {"both closed again", false, false, {-140, -70}, "under"},
    };
    for (const Case& c : cases) {
        returnDialog->setActive(c.returnOpen);
        quitDialog->setActive(c.quitOpen);
        // Gives the switched panels a frame to take effect before the press is sent.
        frame();
        EXPECT_EQ(clickAt(c.at), c.clicked) << c.name;
    }
}

// A menu pops up from a scale near 0: the catcher covers the screen from the
// first frames of the animation, not only once it has grown.
TEST_F(ModalPanelTest, PanelStillGrowingAlreadyBlocks) {
    returnDialog->setActive(true);
    // At this scale the 760 by 360 box shrinks to 38 by 18, so at (-600, 330) only the catcher can
    // stop the press.
    returnDialog->transform()->setLocalScale({0.05f, 0.05f, 1});
    frame();
    EXPECT_EQ(clickAt({-600, 330}), "");
    EXPECT_EQ(clickAt({0, 0}), "");
}

TEST_F(ModalPanelTest, InstallGivesTheDepthAndOneCatcher) {
    // Starts at depth 0, so the depth found later must have been set by install.
    GameObject* p = panel("prompt", 0);
    ModalPanel* first = ModalPanel::install(p, PanelDepth::rewardPrompt);
    ModalPanel* again = ModalPanel::install(p, PanelDepth::rewardPrompt);
    EXPECT_EQ(first, again);
    EXPECT_EQ(p->getComponent<engine::UIPanel>()->depth(), PanelDepth::rewardPrompt);
    int catchers = 0;
    // Adds 1 for each child that is the catcher. The child count below also rules out a second one
    // left behind by the repeated install.
    for (engine::Transform* child : p->transform()->children()) catchers += child->gameObject() == first->catcher();
    EXPECT_EQ(catchers, 1);
    EXPECT_EQ(p->transform()->childCount(), 1);
}

}  // namespace
