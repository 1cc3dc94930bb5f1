// Sprites, textures, progress bars, alpha down the tree, draw order by
// panel and depth, clipping, the centre-on-child scroller and follow targets.

#include "tests/engine/ui/ui_fixture.h"

#include "engine/ui/ui_box_collider.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_camera.h"
#include "engine/ui/ui_center_on_child.h"
#include "engine/ui/ui_follow_target.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_progress_bar.h"
#include "engine/ui/ui_scroll_view.h"
#include "engine/ui/ui_sprite.h"
#include "engine/ui/ui_texture.h"

using namespace engine;
using ui_test::UITest;

namespace {

class WidgetTest : public UITest {
protected:
    // The base SetUp has to run first: it resets the engine, which would otherwise free the root
    // made here.
    void SetUp() override {
        UITest::SetUp();
        root = makeRoot(720);
        atlas = testAtlas();
    }
    UISprite* sprite(GameObject* parent, const std::string& name, const std::string& spriteName, float w, float h,
                     Vector3 pos = Vector3::zero) {
        UISprite* s = addWidget<UISprite>(parent, name, w, h, pos);
        s->setAtlas(atlas);
        s->setSpriteName(spriteName);
        return s;
    }
    UIRoot* root = nullptr;
    UIAtlasPtr atlas;
};

TEST_F(WidgetTest, AtlasPacksImagesAndReportsTheirTexels) {
    const UISpriteData* white = atlas->getSprite("white");
    const UISpriteData* frame = atlas->getSprite("frame");
    ASSERT_TRUE(white && frame);
    EXPECT_EQ(atlas->getSprite("nope"), nullptr);
    EXPECT_EQ(white->width, 8);
    EXPECT_EQ(frame->borderLeft, 4);
    // The texel at the frame's centre is its light fill, at its corner its dark border.
    const Texture2D& tex = *atlas->texture();
    // getPixel counts rows from the bottom while the atlas positions count from the top, so row 0
    // from the top is read at height - 1.
    auto texel = [&](int x, int yFromTop) { return Color32(tex.getPixel(x, tex.height() - 1 - yFromTop)); };
    EXPECT_EQ(texel(frame->x + 16, frame->y + 16), Color32(220, 220, 255, 255));
    EXPECT_EQ(texel(frame->x, frame->y), Color32(40, 40, 200, 255));
    // Gutters repeat the edge, so sampling just outside still reads the sprite.
    EXPECT_EQ(texel(frame->x - 1, frame->y), Color32(40, 40, 200, 255));

    LogCapture log;
    // A 4 x 4 image with an empty pixel list. The build still returns an atlas, just without that
    // sprite, so the lookup below can go through the pointer.
    auto bad = UIAtlas::build({UISpriteImage{"broken", 4, 4, {}}}, "bad");
    EXPECT_TRUE(log.contains("sprite image \"broken\" has no usable pixels"));
    EXPECT_EQ(bad->getSprite("broken"), nullptr);
}

TEST_F(WidgetTest, SpriteTypesMakeTheirGeometry) {
    UISprite* s = sprite(root->gameObject(), "s", "frame", 200, 100);
    struct Case {
        UISpriteType type;
        UIFillDirection dir;
        float fill;
        size_t quads;  // triangles / 2
        float x1;      // right edge in local space
    };
    // The sprite is 200 x 100 and centred, so x runs from -100 to 100. Filling half from the left
    // ends at -100 + 0.5 * 200 = 0, and a zero fill makes no quad. A vertical fill keeps the full
    // width, so its right edge stays at 100.
    const Case cases[] = {
        {UISpriteType::Simple, UIFillDirection::Horizontal, 1.0f, 1, 100},
        {UISpriteType::Sliced, UIFillDirection::Horizontal, 1.0f, 9, 100},
        {UISpriteType::Filled, UIFillDirection::Horizontal, 0.5f, 1, 0},
        {UISpriteType::Filled, UIFillDirection::Horizontal, 0.0f, 0, 0},
        {UISpriteType::Filled, UIFillDirection::Vertical, 0.25f, 1, 100},
    };
    for (const auto& c : cases) {
        s->setType(c.type);
        s->setFillDirection(c.dir);
        s->setFillAmount(c.fill);
        const UIGeometry& g = s->geometry();
        EXPECT_EQ(g.indices.size() / 6, c.quads) << static_cast<int>(c.type);
        // An empty geometry has no vertices to bound, so x1 would stay at -1e9 and the comparison
        // would mean nothing.
        if (c.quads == 0) continue;
        float x1 = -1e9f, y1 = -1e9f;
        for (const auto& v : g.vertices) {
            x1 = std::max(x1, v.position.x);
            y1 = std::max(y1, v.position.y);
        }
        EXPECT_FLOAT_EQ(x1, c.x1);
        if (c.dir == UIFillDirection::Vertical) {
            // A quarter of the 100 height, measured up from the bottom edge at -50, puts the top
            // at -25.
            EXPECT_FLOAT_EQ(y1, -50 + 25);
        }
    }
    // Sliced corners keep their pixel size.
    s->setType(UISpriteType::Sliced);
    const UIGeometry& g = s->geometry();
    // Vertices 0 and 2 lie on opposite sides of the first corner quad, so their distance is the
    // frame's 4 pixel border, not a share of the 200 width.
    EXPECT_FLOAT_EQ(g.vertices[2].position.x - g.vertices[0].position.x, 4.0f);
    // Radial: a quarter is a fan reaching the right edge's middle.
    s->setType(UISpriteType::Filled);
    s->setFillDirection(UIFillDirection::Radial360);
    s->setFillAmount(0.25f);
    const UIGeometry& r = s->geometry();
    EXPECT_EQ(r.indices.size(), 6u);  // centre, top, top-right corner, right middle
    EXPECT_EQ(r.vertices.back().position, Vector2(100, 0));

    LogCapture log;
    s->setSpriteName("missing");
    EXPECT_TRUE(s->geometry().empty());
    EXPECT_TRUE(log.contains("Sprite \"missing\" not found in atlas test"));
}

TEST_F(WidgetTest, ProgressBarAtHalfFillsHalfTheBar) {
    UISprite* bg = sprite(root->gameObject(), "bar", "white", 400, 40);
    UISprite* fg = sprite(bg->gameObject(), "fill", "bar", 400, 40);
    fg->setType(UISpriteType::Filled);
    auto* bar = bg->gameObject()->addComponent<UIProgressBar>();
    bar->foregroundWidget = fg;
    // The value reaches the foreground within the call; no frame is run before the fill is
    // checked.
    bar->setValue(0.5f);
    EXPECT_FLOAT_EQ(fg->fillAmount(), 0.5f);
    bar->setForegroundColor(Color::green);
    EXPECT_EQ(fg->color(), Color::green);

    // A plain foreground is cropped by its draw region instead.
    UITexture* tex = addWidget<UITexture>(bg->gameObject(), "plain", 400, 40);
    bar->foregroundWidget = tex;
    bar->fillDirection = UIProgressFill::RightToLeft;
    bar->setValue(0.25f);
    // Filling from the right keeps the last quarter, so the region starts at 1 - 0.25 = 0.75 and
    // ends at 1.
    EXPECT_EQ(tex->drawRegion(), Vector4(0.75f, 0, 1, 1));
    // Drawn: the bar's background, then the right quarter of the plain foreground.
    GuiBatch batch = buildBatch();
    // A quad has four vertices, so the last four belong to the widget drawn last, the plain
    // texture. It is 400 wide around x 640, and its right quarter covers local 100 to 200.
    auto b = ui_test::boundsOf(batch, batch.vertices().size() - 4);
    EXPECT_FLOAT_EQ(b.x0, 640 + 100);
    EXPECT_FLOAT_EQ(b.x1, 640 + 200);
    // Values above the range are clamped to 1 rather than refused.
    bar->setValue(7.0f);
    EXPECT_EQ(bar->value(), 1.0f);
}

TEST_F(WidgetTest, AlphaMultipliesDownTheTreeAndPanelsToo) {
    GameObject* group = GameObject::create("group", root->transform());
    UIPanel* panel = group->addComponent<UIPanel>();
    panel->setAlpha(0.5f);
    UISprite* parent = sprite(group, "parent", "white", 100, 100);
    parent->setAlpha(0.5f);
    UISprite* child = sprite(parent->gameObject(), "child", "white", 50, 50);
    child->setColor(Color(1, 0, 0, 0.8f));
    // The child's own 0.8, the parent's 0.5 and the panel's 0.5 multiply to 0.2. The parent itself
    // comes to 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(child->finalAlpha(), 0.8f * 0.5f * 0.5f);
    GuiBatch batch = buildBatch();
    ASSERT_EQ(batch.quadCount(), 2u);
    // Vertex 4 opens the second quad, the child, which is drawn after its parent. The final alpha
    // is baked into the vertex colour, while the red stays at full strength.
    EXPECT_EQ(batch.vertices()[4].color, Color32(Color(1, 0, 0, 0.2f)));
    EXPECT_EQ(batch.vertices()[0].color, Color32(Color(1, 1, 1, 0.25f)));
    // Faded to nothing: no quads at all.
    panel->setAlpha(0.0f);
    EXPECT_EQ(buildBatch().quadCount(), 0u);
}

TEST_F(WidgetTest, DrawOrderIsPanelDepthThenWidgetDepthAndHiddenThingsAreSkipped) {
    GameObject* top = GameObject::create("top", root->transform());
    top->addComponent<UIPanel>()->setDepth(2);
    GameObject* bottom = GameObject::create("bottom", root->transform());
    bottom->addComponent<UIPanel>()->setDepth(1);
    UISprite* a = sprite(top, "a", "white", 10, 10, {-100, 0, 0});
    a->setDepth(0);
    UISprite* b = sprite(bottom, "b", "white", 10, 10, {0, 0, 0});
    b->setDepth(7);
    UISprite* c = sprite(bottom, "c", "white", 10, 10, {100, 0, 0});
    c->setDepth(3);
    GuiBatch batch = buildBatch();
    // Read the first vertex of each quad, at 0, 4 and 8, to learn the order. The sprites are 10
    // wide around x 740, 640 and 540, so their left edges are at 735, 635 and 535. Although b has
    // the highest widget depth, a comes last because panel depth is compared first.
    ASSERT_EQ(batch.quadCount(), 3u);
    // c (panel 1, depth 3), b (panel 1, depth 7), a (panel 2).
    EXPECT_GT(batch.vertices()[0].position.x, 700);
    EXPECT_NEAR(batch.vertices()[4].position.x, 635, 1);
    EXPECT_LT(batch.vertices()[8].position.x, 600);

    // Three separate ways to take a widget out of drawing: disabling the component, deactivating
    // its object, and hiding it.
    c->setEnabled(false);
    b->gameObject()->setActive(false);
    a->setHidden(true);
    EXPECT_EQ(buildBatch().quadCount(), 0u);
}

TEST_F(WidgetTest, TheDrawOrderOfTheFrameBeforeGivesWayToAChangedDepthPanelOrNewWidget) {
    GameObject* top = GameObject::create("top", root->transform());
    UIPanel* topPanel = top->addComponent<UIPanel>();
    topPanel->setDepth(2);
    GameObject* bottom = GameObject::create("bottom", root->transform());
    bottom->addComponent<UIPanel>()->setDepth(1);
    sprite(top, "a", "white", 10, 10, {-100, 0, 0});
    UISprite* b = sprite(bottom, "b", "white", 10, 10, {0, 0, 0});
    b->setDepth(7);
    sprite(bottom, "c", "white", 10, 10, {100, 0, 0})->setDepth(3);
    // Where each quad of the batch sits, left to right: a < b < c on screen.
    auto order = [&] {
        // Builds a new batch per call and names each quad by its left edge: 535 is a, 635 is b,
        // 735 is c and 835 is d. The string therefore reads in draw order, back to front.
        GuiBatch batch = buildBatch();
        std::string out;
        for (size_t q = 0; q < batch.quadCount(); ++q) {
            float x = batch.vertices()[q * 4].position.x;
            out += x < 600 ? 'a' : (x < 700 ? 'b' : (x < 800 ? 'c' : 'd'));
        }
        return out;
    };
    EXPECT_EQ(order(), "cba");
    EXPECT_EQ(order(), "cba");  // the same tree: the same order
    // Depth 1 puts b under c, which has 3, inside the same panel; a stays last because its panel
    // is still at 2.
    b->setDepth(1);
    EXPECT_EQ(order(), "bca");
    // Panel 0 now sorts before panel 1, so a moves to the front of the order without its own depth
    // changing.
    topPanel->setDepth(0);
    EXPECT_EQ(order(), "abc");
    // The new sprite joins the panel that draws first, and -1 puts it ahead of a there. It shows
    // that a widget created after earlier builds still enters the order.
    sprite(top, "d", "white", 10, 10, {200, 0, 0})->setDepth(-1);
    EXPECT_EQ(order(), "dabc");
}

TEST_F(WidgetTest, ClippingPanelSetsAScissorAndBlocksHitsOutsideIt) {
    GameObject* view = GameObject::create("view", root->transform());
    UIPanel* p = view->addComponent<UIPanel>();
    p->clipping = UIPanelClipping::Clip;
    // The region is a centre followed by a size. On screen that gives a left edge of 640 - 100 =
    // 540 and a top of 360 - 50 = 310, the scissor expected below.
    p->baseClipRegion = {0, 0, 200, 100};
    UISprite* inside = sprite(view, "item", "white", 50, 50, {0, 0, 0});
    inside->gameObject()->addComponent<UIBoxCollider>();
    // Spans local x 275 to 325, well past the clip edge at 100. It has a collider of its own, so
    // the null raycast below can only come from the clipping.
    UISprite* outside = sprite(view, "far", "white", 50, 50, {300, 0, 0});
    outside->gameObject()->addComponent<UIBoxCollider>();
    GuiBatch batch = buildBatch();
    ASSERT_FALSE(batch.commands().empty());
    ASSERT_TRUE(batch.commands()[0].scissor.has_value());
    EXPECT_EQ(*batch.commands()[0].scissor, Rect(540, 310, 200, 100));
    EXPECT_EQ(UIEventSystem::raycast(root->rootToScreen({0, 0})), inside->gameObject());
    EXPECT_EQ(UIEventSystem::raycast(root->rootToScreen({300, 0})), nullptr);
}

TEST_F(WidgetTest, CenterOnChildSpringsTheNearestItemToTheMiddle) {
    GameObject* view = GameObject::create("view", root->transform());
    UIPanel* p = view->addComponent<UIPanel>();
    p->clipping = UIPanelClipping::Clip;
    p->baseClipRegion = {0, 0, 600, 200};
    auto* scroll = view->addComponent<UIScrollView>();
    GameObject* grid = GameObject::create("grid", view->transform());
    auto* centre = grid->addComponent<UICenterOnChild>();
    std::vector<UISprite*> items;
    // Items stand 200 apart, from x 0 to 1000, so item 3 starts at 600, outside the clip region,
    // which reaches 300 to either side.
    for (int i = 0; i < 6; ++i) {
        UISprite* s = sprite(grid, "item" + std::to_string(i), "white", 150, 150, {i * 200.0f, 0, 0});
        s->gameObject()->addComponent<UIBoxCollider>();
        s->gameObject()->addComponent<UIDragScrollView>();
        items.push_back(s);
    }
    GameObject* centred = nullptr;
    // onCenter reports the item as soon as it is chosen, while onFinished runs when the spring has
    // arrived; the checks below rely on that difference.
    centre->onCenter = [&](GameObject* go) { centred = go; };
    int arrived = 0;
    UIEventDelegate::add(centre->onFinished, [&] { ++arrived; });
    frame();

    Time::setTimeScale(1e-6f);  // the spring runs on unscaled time
    centre->centerOn(items[3]->transform());
    EXPECT_EQ(centred, items[3]->gameObject());
    // Bounded to 120 frames, two seconds at the default step, so a spring that never settles fails
    // the next check instead of hanging the test.
    for (int i = 0; i < 120 && centre->isMoving(); ++i) frame();
    EXPECT_EQ(arrived, 1);
    // The clip region is in the view's local space, so its centre is taken to world space before
    // being compared with the item's position.
    Vector3 c = view->transform()->transformPoint({p->finalClipRegion().x, p->finalClipRegion().y, 0});
    EXPECT_NEAR(items[3]->transform()->position().x, c.x, 0.5f);
    // The clip region stays where it was on screen.
    EXPECT_NEAR(c.x, 0.0f, 0.5f);

    // A drag that ends between items settles on the nearer one.
    Input::injectMousePosition(root->rootToScreen({0, 0}));
    // The press needs a frame of its own before the pointer moves, so the scroll view sees a
    // press, a drag and a release in turn.
    Input::injectMouseButton(0, true);
    frame();
    // Item 3 moves from the centre to 130 while item 2 goes from -200 to -70, which makes item 2
    // the nearer one at release.
    Input::injectMousePosition(root->rootToScreen({130, 0}));  // 130 px right: item 2 is now 70 px off centre
    frame();
    Input::injectMouseButton(0, false);
    frame();
    EXPECT_EQ(centred, items[2]->gameObject());
    for (int i = 0; i < 120 && centre->isMoving(); ++i) frame();
    EXPECT_NEAR(items[2]->transform()->position().x, 0.0f, 0.5f);
    EXPECT_FALSE(scroll->isDragging());
}

TEST_F(WidgetTest, FollowTargetKeepsTheWidgetOverTheObjectAndHidesItBehindTheCamera) {
    GameObject* camGo = GameObject::create("game camera");
    Camera* cam = camGo->addComponent<Camera>();
    // Bit 0 alone, so this camera leaves out layer 5, where the root and the marker are put.
    // Neither camera is handed to the follow component; the first frame has to find both.
    cam->cullingMask = 1;  // Default layer
    camGo->transform()->setPosition({0, 0, -10});
    root->gameObject()->addComponent<UICamera>();
    root->gameObject()->setLayer(5);

    GameObject* car = GameObject::create("car");
    car->transform()->setPosition({0, 0, 0});
    // Starts away from the centre, so finding it at 0, 0 after a frame proves that the component
    // moved it.
    UISprite* marker = sprite(root->gameObject(), "marker", "white", 20, 20, {300, 300, 0});
    marker->gameObject()->setLayer(5);
    auto* follow = marker->gameObject()->addComponent<UIFollowTarget>();
    follow->target = car->transform();
    frame();
    EXPECT_EQ(follow->gameCamera.get(), cam);
    ASSERT_TRUE(follow->uiCamera);
    // The car is straight ahead: the marker sits mid-screen.
    EXPECT_NEAR(marker->transform()->localPosition().x, 0.0f, 0.01f);
    EXPECT_NEAR(marker->transform()->localPosition().y, 0.0f, 0.01f);
    EXPECT_EQ(marker->transform()->localPosition().z, 0.0f);

    car->transform()->setPosition({2, 1, 0});
    frame();
    // Viewport coordinates run from 0 to 1 across the screen, so they are scaled by the root's
    // virtual rectangle and offset by its corner. A value of 0.5 lands in the middle of it.
    Vector3 vp = cam->worldToViewportPoint({2, 1, 0});
    Rect r = root->virtualRect();
    EXPECT_NEAR(marker->transform()->localPosition().x, r.x + vp.x * r.width, 0.05f);
    EXPECT_NEAR(marker->transform()->localPosition().y, r.y + vp.y * r.height, 0.05f);
    EXPECT_EQ(buildBatch().quadCount(), 1u);

    // The camera sits at z -10 and looks towards positive z, so -20 is 10 units behind it. The
    // later move to z 5 is 15 units ahead, and the marker has to return by itself, so hiding must
    // not stop the component's updates.
    car->transform()->setPosition({0, 0, -20});  // behind the camera
    frame();
    EXPECT_FALSE(follow->isVisible());
    EXPECT_EQ(buildBatch().quadCount(), 0u);
    car->transform()->setPosition({0, 0, 5});
    frame();
    EXPECT_TRUE(follow->isVisible());
    EXPECT_EQ(buildBatch().quadCount(), 1u);
}

}  // namespace

namespace {

TEST_F(WidgetTest, RotatedAndScaledWidgetsDrawTurnedAndReuseTheirVerticesWhenStill) {
    GameObject* gauge = GameObject::create("gauge", root->transform());
    gauge->transform()->setLocalPosition({100, 0, 0});
    gauge->transform()->setLocalScale({2, 2, 1});
    UISprite* s = sprite(gauge, "fill", "white", 100, 20);
    s->transform()->setLocalEulerAngles({0, 0, 90});  // rolled a quarter turn
    // The batch is a temporary, which is fine here because boundsOf returns its numbers by value
    // and keeps no reference to it.
    auto b = ui_test::boundsOf(buildBatch());
    // 200 x 40 on screen after the parent's scale, turned: 40 wide, 200 high, centred at x 740.
    EXPECT_NEAR(b.x1 - b.x0, 40.0f, 0.01f);
    EXPECT_NEAR(b.y1 - b.y0, 200.0f, 0.01f);
    EXPECT_NEAR((b.x0 + b.x1) / 2, 740.0f, 0.01f);

    // Read after a build, so the vertices already exist and the second build has something to
    // reuse.
    uint64_t version = s->geometryVersion();
    buildBatch();
    EXPECT_EQ(s->geometryVersion(), version);  // nothing changed: nothing rebuilt
    // Only the parent moves; the sprite's own transform is untouched. The reuse shown above must
    // still notice this, so the centre goes from 740 to 640.
    gauge->transform()->setLocalPosition({0, 0, 0});
    auto moved = ui_test::boundsOf(buildBatch());
    EXPECT_NEAR((moved.x0 + moved.x1) / 2, 640.0f, 0.01f);  // a moved parent is drawn moved
}

}  // namespace

// A scene reset frees objects without disabling them first; the widget lists
// the event system walks must not keep the freed ones.
TEST_F(WidgetTest, ObjectsFreedWithoutADisableLeaveTheWidgetLists) {
    // Adds a panel only when the root has none yet, so the test does not depend on whether UIRoot
    // brings its own.
    if (!root->gameObject()->getComponent<UIPanel>()) root->gameObject()->addComponent<UIPanel>();
    root->gameObject()->addComponent<UICamera>();
    addWidget<UISprite>(root->gameObject(), "button", 100, 40)->gameObject()->addComponent<UIBoxCollider>();
    // The lists must hold something before the reset, or finding them empty afterwards would prove
    // nothing.
    ASSERT_FALSE(UIRoot::list().empty());
    ASSERT_FALSE(UIPanel::list().empty());
    ASSERT_FALSE(UICamera::list().empty());
    ASSERT_FALSE(UIBoxCollider::list().empty());
    // From here root and the widgets are freed, so only the static lists may be touched. TearDown
    // resets the engine again, which therefore has to work on one that is already empty.
    Engine::resetForTests();  // no onDisable, and no UI reset after it
    EXPECT_TRUE(UIRoot::list().empty());
    EXPECT_TRUE(UIPanel::list().empty());
    EXPECT_TRUE(UICamera::list().empty());
    EXPECT_TRUE(UIBoxCollider::list().empty());
}
