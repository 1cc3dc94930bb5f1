// Widgets drawn for real with the offscreen renderer: a panel with a label,
// a sprite and a half-full progress bar matches its stored reference image,
// and an anchored edge lands on the right pixels at two window sizes.
// Skipped (with the reason) where no surfaceless EGL context can be made.

#include "tests/engine/ui/ui_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/ui/ui_label.h"
#include "engine/ui/ui_progress_bar.h"
#include "engine/ui/ui_sprite.h"

using namespace engine;
using ui_test::UITest;

namespace {

const std::filesystem::path kReference =
    std::filesystem::path(CITYDRIVE_SOURCE_DIR) / "tests/engine/ui/reference/panel_label_sprite_progress.png";

class OffscreenUITest : public UITest {
protected:
    bool start(int w, int h) {
        Screen::setSize(w, h);
        std::string error;
        auto b = createOffscreenGlBackend(w, h, error);
        if (!b) {
            std::fprintf(stderr, "offscreen rendering unavailable: %s\n", error.c_str());
            return false;
        }
        backend = b.get();
        Engine::addSystem(std::make_unique<RenderSystem>(std::move(b)));
        return true;
    }
    std::vector<Color32> shoot(int& w, int& h) {
        frame();
        std::vector<Color32> pixels;
        EXPECT_TRUE(backend->readScreen(pixels, w, h));
        return pixels;
    }
    RenderBackend* backend = nullptr;
};

#define START_OR_SKIP(w, h)                                                                         \
    do {                                                                                            \
        if (!start(w, h)) GTEST_SKIP() << "no EGL surfaceless context: offscreen widget test skipped"; \
    } while (0)

// The test panel: a sliced frame, a red sprite, a label with a tagged word and
// a progress bar at half, on a 320 x 180 screen with one virtual pixel per pixel.
void buildPanel(UIRoot* root, const UIAtlasPtr& atlas) {
    GameObject* panelGo = GameObject::create("panel", root->transform());
    panelGo->addComponent<UIPanel>();
    auto add = [&](auto* w, const std::string& sprite, UISpriteType type, int depth) {
        w->setAtlas(atlas);
        w->setSpriteName(sprite);
        w->setType(type);
        w->setDepth(depth);
        return w;
    };
    auto make = [&](GameObject* parent, const std::string& name, float w, float h, Vector3 pos) {
        GameObject* go = GameObject::create(name, parent->transform());
        go->transform()->setLocalPosition(pos);
        UISprite* s = go->addComponent<UISprite>();
        s->setDimensions(w, h);
        return s;
    };
    add(make(panelGo, "frame", 280, 140, {0, 0, 0}), "frame", UISpriteType::Sliced, 0);
    add(make(panelGo, "icon", 40, 40, {-100, 20, 0}), "bar", UISpriteType::Simple, 1);

    GameObject* labelGo = GameObject::create("label", panelGo->transform());
    labelGo->transform()->setLocalPosition({30, 20, 0});
    auto* label = labelGo->addComponent<UILabel>();
    label->setDimensions(180, 40);
    label->setFontSize(24);
    label->setDepth(2);
    label->setColor(Color(0.1f, 0.1f, 0.2f, 1));
    label->setText("[F83636]GO[-] now");

    UISprite* bg = add(make(panelGo, "progress", 240, 20, {0, -35, 0}), "white", UISpriteType::Simple, 1);
    bg->setColor(Color(0.3f, 0.3f, 0.3f, 1));
    UISprite* fg = add(make(bg->gameObject(), "fill", 240, 20, {0, 0, 0}), "white", UISpriteType::Filled, 2);
    fg->setColor(Color(0.2f, 0.8f, 0.3f, 1));
    auto* bar = bg->gameObject()->addComponent<UIProgressBar>();
    bar->foregroundWidget = fg;
    bar->setValue(0.5f);
}

TEST_F(OffscreenUITest, PanelWithLabelSpriteAndHalfProgressBarMatchesTheReference) {
    START_OR_SKIP(320, 180);
    UIRoot* root = makeRoot(180);
    buildPanel(root, testAtlas());
    int w = 0, h = 0;
    std::vector<Color32> first = shoot(w, h);
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 180);
    std::vector<Color32> second = shoot(w, h);
    EXPECT_EQ(first, second) << "two frames of the same panel differ";

    // Spot checks that hold whatever the reference says (row 0 is the bottom).
    auto px = [&](int x, int yFromTop) { return first[static_cast<size_t>(h - 1 - yFromTop) * w + x]; };
    EXPECT_EQ(px(5, 5), Color32(0, 0, 0, 255));  // outside the panel: cleared
    Color32 leftFill = px(160 - 60, 90 + 35), rightOfFill = px(160 + 60, 90 + 35);
    EXPECT_GT(leftFill.g, 150);   // green fill on the left half of the bar
    EXPECT_LT(rightOfFill.g, 100);  // grey track on the right half

    if (std::getenv("CITYDRIVE_UPDATE_UI_REFERENCE")) {
        std::filesystem::create_directories(kReference.parent_path());
        ASSERT_TRUE(writePng(kReference, first, w, h));
        GTEST_SKIP() << "reference written to " << kReference;
    }
    ASSERT_TRUE(std::filesystem::exists(kReference))
        << "missing " << kReference << "; run once with CITYDRIVE_UPDATE_UI_REFERENCE=1 and check the image";
    auto reference = Texture2D::load(kReference);
    ASSERT_EQ(reference->width(), w);
    ASSERT_EQ(reference->height(), h);
    const auto& ref = reference->pixels();
    // Software rasterisers may differ in the last bit of a blend: allow a small
    // difference per channel, and a few pixels of glyph-edge noise.
    int off = 0, worst = 0;
    for (size_t i = 0; i < ref.size(); ++i) {
        int d = std::max({std::abs(ref[i].r - first[i].r), std::abs(ref[i].g - first[i].g),
                          std::abs(ref[i].b - first[i].b)});
        worst = std::max(worst, d);
        if (d > 6) ++off;
    }
    EXPECT_LE(off, static_cast<int>(ref.size() / 500)) << "pixels off by more than 6: " << off << ", worst " << worst;
}

TEST_F(OffscreenUITest, RightAnchoredEdgeLandsTwentyVirtualPixelsFromTheRightAtEverySize) {
    START_OR_SKIP(640, 360);
    UIRoot* root = makeRoot(360);
    UISprite* s = addWidget<UISprite>(root->gameObject(), "badge", 100, 50);
    s->setAtlas(testAtlas());
    s->setSpriteName("white");
    s->rightAnchor.set(root->gameObject(), 1.0f, -20.0f);
    for (auto size : {std::pair{640, 360}, std::pair{960, 540}}) {
        Screen::setSize(size.first, size.second);
        int w = 0, h = 0;
        std::vector<Color32> pixels = shoot(w, h);
        ASSERT_EQ(w, size.first);
        int row = h / 2;
        int lastWhite = -1;
        for (int x = 0; x < w; ++x)
            if (pixels[static_cast<size_t>(row) * w + x].r > 200) lastWhite = x;
        float scale = size.second / 360.0f;
        EXPECT_NEAR(w - 1 - lastWhite, 20.0f * scale, 1.0f) << size.first;
    }
}

}  // namespace
