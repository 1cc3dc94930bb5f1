// Full-screen quads drawn after a camera, the material-driven blend state of
// "FX/GrabPassFlare" and the background blur of "FX/BlurPlane": what the
// headless backend records, and what the software rasteriser draws.

#include <cmath>
#include <memory>

#include "tests/engine/render/render_fixture.h"

#include "engine/render/material_render_state.h"
#include "engine/render/screen_quad.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"

using namespace engine;
using render_test::RenderTest;

namespace {

// Draws its material over the camera's finished image.
class QuadAfterCamera : public ComponentOf<QuadAfterCamera> {
public:
    MaterialPtr material;
    void onPostRender() override { ScreenQuad::draw(material); }
};

MaterialPtr negativeMaterial() {
    auto m = std::make_shared<Material>("FX/GrabPassFlare");
    m->setInt("_SrcBlend", static_cast<int>(BlendFactor::OneMinusDstColor));
    m->setInt("_DstBlend", static_cast<int>(BlendFactor::Zero));
    m->setInt("_Cull", 0);
    m->setInt("_ZWrite", 0);
    m->setInt("_ZTest", static_cast<int>(CompareFunction::Always));
    m->setMainTexture(Texture2D::whiteTexture());
    return m;
}

TEST(MaterialRenderState, ReadsTheMaterialsIntsAndKeepsTheDefaultForMissingOrOutOfRangeOnes) {
    const struct {
        const char* name;
        int src, dst, cull, zWrite, zTest;  // -1: not set on the material
        MaterialRenderState expected;
    } cases[] = {
        {"negative overlay", 4, 0, 0, 0, 8,
         {BlendFactor::OneMinusDstColor, BlendFactor::Zero, CullFace::Off, false, CompareFunction::Always}},
        {"nothing set: opaque", -1, -1, -1, -1, -1, {}},
        {"alpha blend, front faces culled", 5, 10, 1, 1, 4,
         {BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha, CullFace::Front, true, CompareFunction::LessEqual}},
        {"numbers out of range", 11, 99, 3, 7, 9, {BlendFactor::One, BlendFactor::Zero, CullFace::Back, true,
                                                    CompareFunction::LessEqual}},
    };
    for (const auto& c : cases) {
        Material m("FX/GrabPassFlare");
        if (c.src >= 0) m.setInt("_SrcBlend", c.src);
        if (c.dst >= 0) m.setInt("_DstBlend", c.dst);
        if (c.cull >= 0) m.setInt("_Cull", c.cull);
        if (c.zWrite >= 0) m.setInt("_ZWrite", c.zWrite);
        if (c.zTest >= 0) m.setInt("_ZTest", c.zTest);
        const MaterialRenderState s = MaterialRenderState::of(m);
        EXPECT_EQ(s.srcBlend, c.expected.srcBlend) << c.name;
        EXPECT_EQ(s.dstBlend, c.expected.dstBlend) << c.name;
        EXPECT_EQ(s.cull, c.expected.cull) << c.name;
        EXPECT_EQ(s.zWrite, c.expected.zWrite) << c.name;
        EXPECT_EQ(s.zTest, c.expected.zTest) << c.name;
    }
    EXPECT_FALSE(MaterialRenderState{}.blends());
    EXPECT_TRUE(Shader::find("FX/GrabPassFlare")->stateFromMaterial);
    EXPECT_TRUE(Shader::find("FX/BlurPlane")->blursBackground);
}

class HeadlessQuadTest : public RenderTest {
protected:
    HeadlessRenderBackend* start(int w, int h) {
        Screen::setSize(w, h);
        auto backend = std::make_unique<HeadlessRenderBackend>(w, h);
        HeadlessRenderBackend* raw = backend.get();
        Engine::addSystem(std::make_unique<RenderSystem>(std::move(backend)));
        return raw;
    }
};

TEST_F(HeadlessQuadTest, AQuadDrawnAfterACameraIsRecordedOverThatCamerasViewportInDrawOrder) {
    HeadlessRenderBackend* backend = start(400, 200);
    Camera* left = addCamera("left", {0, 0, -5}, Vector3::zero);
    left->rect = Rect(0, 0, 0.5f, 1);
    Camera* right = addCamera("right", {0, 0, -5}, Vector3::zero, false);
    right->rect = Rect(0.5f, 0, 0.5f, 1);
    right->depth = 1;
    auto* quad = right->gameObject()->addComponent<QuadAfterCamera>();
    quad->material = negativeMaterial();

    Engine::runFrame(1.0f / 60.0f);
    ASSERT_EQ(backend->lastScreenQuads().size(), 1u);
    const ScreenQuadDraw& drawn = backend->lastScreenQuads()[0];
    EXPECT_EQ(drawn.material, quad->material);
    EXPECT_EQ(drawn.viewport.x, 200);
    EXPECT_EQ(drawn.viewport.width, 200);
    EXPECT_EQ(drawn.viewport.height, 200);
    EXPECT_EQ(drawn.target, nullptr);

    // Outside any camera's hooks the quad covers the screen; a frame later the record is gone.
    quad->setEnabled(false);
    EXPECT_TRUE(ScreenQuad::draw(quad->material));
    EXPECT_EQ(backend->lastScreenQuads().back().viewport.width, 400);
    EXPECT_FALSE(ScreenQuad::draw(nullptr));
    Engine::runFrame(1.0f / 60.0f);
    EXPECT_TRUE(backend->lastScreenQuads().empty());
}

// Frames through the real GL code on the software rasteriser, read back.
class OffscreenEffectsTest : public RenderTest {
protected:
    bool start(int w, int h) {
        Screen::setSize(w, h);
        std::string error;
        auto backend = createOffscreenGlBackend(w, h, error);
        if (!backend) return false;
        system_ = static_cast<RenderSystem*>(Engine::addSystem(std::make_unique<RenderSystem>(std::move(backend))));
        return true;
    }
    void TearDown() override {
        EXPECT_FALSE(glLog_.contains("OpenGL error"));
        EXPECT_FALSE(glLog_.contains("failed to build"));
        RenderTest::TearDown();
    }
    // Row 0 at the bottom.
    std::vector<Color32> frame(int& w, int& h) {
        Engine::runFrame(1.0f / 60.0f);
        std::vector<Color32> pixels;
        EXPECT_TRUE(system_->backend().readScreen(pixels, w, h));
        return pixels;
    }
    // A flat, unlit quad facing the camera at the origin, w x h metres at depth z.
    static GameObject* panel(Vector3 at, float w, float h, Color c, const std::string& shader = "Unlit/Color") {
        GameObject* go = addPrimitive(PrimitiveType::Quad, at, c, shader);
        go->transform()->setLocalScale({w, h, 1});
        return go;
    }
    RenderSystem* system_ = nullptr;
    LogCapture glLog_;
};

#define START_OR_SKIP(w, h)                                                 \
    do {                                                                    \
        if (!start(w, h)) GTEST_SKIP() << "no EGL surfaceless context";     \
    } while (0)

TEST_F(OffscreenEffectsTest, TheNegativeOverlayInvertsTheFinishedImageEvenOverNearGeometry) {
    START_OR_SKIP(160, 90);
    Camera* camera = addCamera("camera", {0, 0, -5}, Vector3::zero);
    camera->backgroundColor = Color(0.2f, 0.4f, 0.6f, 1);
    // A red panel on the left, so the picture has two colours to invert, and
    // a green one just past the near plane, closer than the quad's own depth.
    panel({-2, 0, 0}, 3, 3, Color::red);
    panel({0.35f, 0, -4.5f}, 0.2f, 0.2f, Color::green);
    auto* overlay = camera->gameObject()->addComponent<QuadAfterCamera>();
    overlay->material = negativeMaterial();

    int w = 0, h = 0;
    std::vector<Color32> pixels = frame(w, h);
    ASSERT_EQ(w, 160);
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * w + x]; };
    auto near = [](Color32 p, int r, int g, int b) {
        return std::abs(p.r - r) <= 3 && std::abs(p.g - g) <= 3 && std::abs(p.b - b) <= 3;
    };
    const Color32 sky = at(150, 88), red = at(30, 45), green = at(134, h / 2);
    EXPECT_TRUE(near(sky, 204, 153, 102)) << int(sky.r) << " " << int(sky.g) << " " << int(sky.b);
    EXPECT_TRUE(near(red, 0, 255, 255)) << int(red.r) << " " << int(red.g) << " " << int(red.b);
    // "_ZTest" 8: the quad is drawn over geometry nearer than itself.
    EXPECT_TRUE(near(green, 255, 0, 255)) << int(green.r) << " " << int(green.g) << " " << int(green.b);

    // Without the overlay the same frame is the plain picture.
    overlay->setEnabled(false);
    pixels = frame(w, h);
    EXPECT_TRUE(near(at(150, 88), 51, 102, 153));
}

TEST_F(OffscreenEffectsTest, TheBlurPlaneSoftensTheEdgeBehindItByItsRadiusAndLeavesTheRestAlone) {
    START_OR_SKIP(200, 100);
    Camera* camera = addCamera("camera", {0, 0, -5}, Vector3::zero);
    camera->backgroundColor = Color::black;
    // Behind the plane: white on the left half of the view, black on the right.
    panel({-5, 0, 2}, 10, 10, Color::white);
    GameObject* blur = panel({0, 0, 0}, 20, 20, Color::white, "FX/BlurPlane");
    Material* material = blur->getComponent<MeshRenderer>()->sharedMaterial().get();

    int w = 0, h = 0;
    auto row = [&](float radius) {
        material->setFloat("_blurSizeXY", radius);
        std::vector<Color32> pixels = frame(w, h);
        std::vector<int> out;
        for (int x = 0; x < w; ++x) out.push_back(pixels[static_cast<size_t>(h / 2) * w + x].r);
        return out;
    };
    // The edge: the first black pixel of the unblurred row.
    const std::vector<int> sharp = row(0);
    int edge = 0;
    while (edge < w && sharp[static_cast<size_t>(edge)] > 128) ++edge;
    ASSERT_GT(edge, 60);
    ASSERT_LT(edge, 140);
    EXPECT_GE(sharp[static_cast<size_t>(edge - 1)], 250);
    EXPECT_LE(sharp[static_cast<size_t>(edge)], 5);

    const std::vector<int> soft = row(10);
    // Next to the edge the two sides mix; further off than the radius they do not.
    EXPECT_GT(soft[static_cast<size_t>(edge - 2)], 100);
    EXPECT_LT(soft[static_cast<size_t>(edge - 2)], 250);
    EXPECT_GT(soft[static_cast<size_t>(edge + 1)], 5);
    EXPECT_LT(soft[static_cast<size_t>(edge + 1)], 160);
    EXPECT_GE(soft[static_cast<size_t>(edge - 14)], 250);
    EXPECT_LE(soft[static_cast<size_t>(edge + 14)], 5);
}

}  // namespace
