// Quality settings as the frame sees them: level names, the master texture
// limit drawn on the software rasteriser, the sky shader's texture, the swap
// interval asked of the backend and the pacing of a windowed loop.

#include <vector>

#include "tests/engine/render/render_fixture.h"

#include "engine/render/frame_pacer.h"
#include "engine/render/gui_batch.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"
#include "engine/scene/application.h"

using namespace engine;
using render_test::RenderTest;

namespace {

TEST(QualityLevels, TheGameNamesItsLevelsAndTheCurrentOneIsClampedToThem) {
    QualitySettings::resetStatics();
    QualitySettings::setQualityLevel(5);
    // Six default names make 5 a valid level, but three names leave 2 as the highest index.
    // Changing the list therefore has to pull the current level down too, or names() indexed by it
    // would run past the end.
    QualitySettings::setNames({"High", "Medium", "Low"});
    EXPECT_EQ(QualitySettings::names().size(), 3u);
    EXPECT_EQ(QualitySettings::getQualityLevel(), 2);
    QualitySettings::setQualityLevel(0);
    EXPECT_EQ(QualitySettings::names()[QualitySettings::getQualityLevel()], "High");
    QualitySettings::setNames({});
    EXPECT_EQ(QualitySettings::names().size(), 3u) << "an empty list is ignored";

    // Each pair is the limit asked for and the limit kept. The range is 0 to 3, so 9 comes back as
    // 3 and -1 as 0.
    for (auto [asked, kept] : std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {3, 3}, {9, 3}, {-1, 0}}) {
        QualitySettings::setMasterTextureLimit(asked);
        EXPECT_EQ(QualitySettings::masterTextureLimit(), kept) << asked;
    }
    // The settings are static and outlive a test, so they are put back here; the two checks show
    // that the names and the texture limit are both restored.
    QualitySettings::resetStatics();
    EXPECT_EQ(QualitySettings::names().size(), 6u);
    EXPECT_EQ(QualitySettings::masterTextureLimit(), 0);
}

// Records what the render system asks of it; draws nothing.
class RecordingBackend final : public RenderBackend {
public:
    std::string name() const override { return "recording"; }
    bool drawsPixels() const override { return false; }
    void size(int& w, int& h) const override { w = 64, h = 64; }
    void beginFrame() override {}
    void drawCamera(const CameraPass&) override {}
    void drawOverlay(const GuiBatch&) override {}
    void endFrame() override {}
    void setSwapInterval(int interval) override { intervals->push_back(interval); }
    // The comma expression zeroes both sizes before it yields false, so a caller sees an empty
    // screen along with the failure.
    bool readScreen(std::vector<Color32>&, int& w, int& h) override { return w = h = 0, false; }
    bool readRenderTexture(const RenderTexture&, std::vector<Color32>&) override { return false; }
    // Borrowed from the test, and dereferenced without a null check, so it has to be set before
    // the first setSwapInterval call.
    std::vector<int>* intervals = nullptr;
};

// Adds nothing to the fixture; it gives these tests a suite name of their own while keeping the
// set-up of RenderTest.
class QualityRenderTest : public RenderTest {};

TEST_F(QualityRenderTest, TheVsyncCountIsAskedOfTheBackendOnceEachTimeItChanges) {
    std::vector<int> intervals;
    auto backend = std::make_unique<RecordingBackend>();
    // This must come before the move below, which leaves the local pointer empty.
    backend->intervals = &intervals;
    Engine::addSystem(std::make_unique<RenderSystem>(std::move(backend)));
    // Nothing has set a count yet, so this frame passes on the default of 1.
    Engine::runFrame(1.0f / 60.0f);
    QualitySettings::setVSyncCount(2);
    Engine::runFrame(1.0f / 60.0f);
    // The count is still 2 here, so this frame must add nothing; asking every frame would record
    // 1, 2, 2, 0.
    Engine::runFrame(1.0f / 60.0f);
    QualitySettings::setVSyncCount(0);
    Engine::runFrame(1.0f / 60.0f);
    EXPECT_EQ(intervals, (std::vector<int>{1, 2, 0}));
}

// A clock that only moves when the loop works or sleeps.
struct FakeTime {
    double now = 100.0;
    std::vector<double> frameStarts;
    // Both functions capture this object's address, so a FakeTime must not be copied or moved.
    // Sleeping advances the clock by exactly the time asked, which makes the gaps exact to
    // rounding.
    FramePacer pacer{[this] { return now; }, [this](double s) { now += s; }};
    void runFrames(int n, double work) {
        for (int i = 0; i < n; ++i) {
            // The start is noted before the work, so a gap covers the work plus whatever endFrame
            // slept. The clock and the list carry on between calls, which lets a test chain runs
            // with different work.
            frameStarts.push_back(now);
            now += work;
            pacer.endFrame();
        }
    }
    // Gaps between consecutive frame starts, from the second frame on (the
    // first one sets the beat).
    std::vector<double> gaps() const {
        std::vector<double> out;
        // Starting at index 2 leaves out the gap between the first two starts, so ten frames give
        // eight gaps.
        for (size_t i = 2; i < frameStarts.size(); ++i) out.push_back(frameStarts[i] - frameStarts[i - 1]);
        return out;
    }
};

TEST_F(QualityRenderTest, TheWindowedLoopPacesFramesByVsyncFirstThenByTheTargetFrameRate) {
    struct Case {
        int vSync, fps, refresh;
        double period;
    } cases[] = {
        {0, 60, 60, 1.0 / 60},   // high and medium presets
        {2, 45, 60, 2.0 / 60},   // low preset: every second blank wins over the 45 cap
        {1, -1, 75, 1.0 / 75},   // the engine's default on a 75 Hz display
        {0, 45, 60, 1.0 / 45},
        {0, -1, 60, 0.0},        // nothing asks for a cap
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(FramePacer::framePeriod(c.vSync, c.fps, c.refresh), c.period);
        // The pacer in FakeTime is given only a clock and a sleep function, so the case reaches it
        // through these global settings, which must be in place before the frames run.
        QualitySettings::setVSyncCount(c.vSync);
        Application::setTargetFrameRate(c.fps);
        Screen::setRefreshRate(c.refresh);
        FakeTime t;
        t.runFrames(10, 0.004);
        // The shortest capped period here is 1/75 s, about 13.3 ms, so 4 ms of work fits in each
        // of them. Without a cap the gap is the work alone.
        for (double gap : t.gaps()) EXPECT_NEAR(gap, c.period > 0 ? c.period : 0.004, 1e-9) << c.vSync << " " << c.fps;
    }
}

TEST_F(QualityRenderTest, ALateFrameIsCaughtUpOnceButALongStallRestartsTheSchedule) {
    QualitySettings::setVSyncCount(0);
    Application::setTargetFrameRate(50);  // 20 ms frames
    FakeTime t;
    t.runFrames(3, 0.005);
    t.runFrames(1, 0.030);   // 10 ms over: the next frame comes early to keep the beat
    t.runFrames(2, 0.005);
    t.runFrames(1, 0.500);   // a stall: no burst of frames afterwards
    t.runFrames(3, 0.005);
    // Counting frames from zero, g[k] is the length of frame k + 1: the 30 ms frame is number 3
    // and lands in g[2], the stall is number 6 and lands in g[5].
    std::vector<double> g = t.gaps();
    ASSERT_EQ(g.size(), 8u);
    EXPECT_NEAR(g[0], 0.020, 1e-9);
    EXPECT_NEAR(g[2], 0.030, 1e-9);
    // 30 ms and 10 ms together make 40 ms, two whole beats, so the schedule is back where it would
    // have been.
    EXPECT_NEAR(g[3], 0.010, 1e-9);
    EXPECT_NEAR(g[5], 0.500, 1e-9);
    // The stall leaves the loop 480 ms behind. Catching up would shrink this gap to the 5 ms of
    // work; a full 20 ms shows that the beat starts afresh.
    EXPECT_NEAR(g[6], 0.020, 1e-9);
    EXPECT_NEAR(g[7], 0.020, 1e-9);
}

// Draws one quad through a 64 x 64 offscreen GL backend and reads the pixels back. start() must
// succeed first, because frame() and useMaterial() go through pointers that it fills in.
class OffscreenQualityTest : public RenderTest {
protected:
    bool start() {
        Screen::setSize(kSize, kSize);
        std::string error;
        auto backend = createOffscreenGlBackend(kSize, kSize, error);
        if (!backend) return false;
        // The engine takes ownership and hands back a plain pointer; the cast holds because the
        // system was created as a RenderSystem in this same call.
        system = static_cast<RenderSystem*>(Engine::addSystem(std::make_unique<RenderSystem>(std::move(backend))));
        // A unit quad filling an orthographic view.
        GameObject* eye = GameObject::create("eye");
        eye->transform()->setPosition({0, 0, -1});
        camera = eye->addComponent<Camera>();
        camera->orthographic = true;
        // This is half the view height, so the view is one unit tall and, on a square target, one
        // unit wide, just like the quad.
        camera->orthographicSize = 0.5f;
        camera->clearFlags = CameraClearFlags::SolidColor;
        // Blue matches neither the grey nor the red the tests look for, so a pixel the quad misses
        // cannot pass for a drawn one.
        camera->backgroundColor = Color::blue;
        quad = Primitives::create(PrimitiveType::Quad, "quad");
        return true;
    }
    std::vector<Color32> frame() {
        Engine::runFrame(1.0f / 60.0f);
        std::vector<Color32> pixels;
        int w = 0, h = 0;
        // A fatal ASSERT returns without a value and cannot be used in a function that returns
        // pixels, hence EXPECT.
        EXPECT_TRUE(system->backend().readScreen(pixels, w, h));
        return pixels;
    }
    void useMaterial(const std::string& shader, const std::string& property, TexturePtr texture) {
        material = std::make_shared<Material>(shader);
        material->setTexture(property, std::move(texture));
        // Set as the shared material, so a later edit through the material member still reaches
        // the quad.
        quad->getComponent<MeshRenderer>()->setSharedMaterial(material);
    }
    static constexpr int kSize = 64;
    RenderSystem* system = nullptr;
    Camera* camera = nullptr;
    GameObject* quad = nullptr;
    MaterialPtr material;
};

// GTEST_SKIP returns from the function it stands in, so this has to be a macro expanded in the
// test body; inside a helper it would leave only the helper.
#define START_OR_SKIP() \
    do {                \
        if (!start()) GTEST_SKIP() << "no EGL surfaceless context"; \
    } while (0)

TEST_F(OffscreenQualityTest, ATextureLimitOfOneDrawsSceneTexturesFromTheirHalfSizeMip) {
    START_OR_SKIP();
    // A 2 x 2 checker whose half-size copy is one grey texel.
    auto checker = std::make_shared<Texture2D>(
        2, 2, std::vector<Color32>{{0, 0, 0, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}, {0, 0, 0, 255}});
    // Smooth filtering would blend black and white into greys at full size and spoil the zero
    // count below.
    checker->filterMode = FilterMode::Point;
    useMaterial("Unlit/Texture", "_MainTex", checker);

    auto countGrey = [](const std::vector<Color32>& pixels) {
        int grey = 0;
        // The mean of two black and two white texels is 127.5, so the band from 100 to 155 leaves
        // room for rounding while shutting out both originals.
        for (const Color32& p : pixels) grey += p.r > 100 && p.r < 155 && p.g > 100 && p.g < 155;
        return grey;
    };
    std::vector<Color32> full = frame();
    EXPECT_EQ(countGrey(full), 0) << "full size: only black and white texels";
    QualitySettings::setMasterTextureLimit(1);
    std::vector<Color32> half = frame();
    EXPECT_EQ(countGrey(half), kSize * kSize);
    QualitySettings::setMasterTextureLimit(0);
    EXPECT_EQ(countGrey(frame()), 0) << "back to full size";
}

TEST_F(OffscreenQualityTest, TheSkyShaderDrawsTexture01UnlitAndUnfogged) {
    START_OR_SKIP();
    RenderSettings::fog = true;
    // Fog this dense and white would lift green and blue above zero if the shader applied it.
    RenderSettings::fogDensity = 5.0f;
    RenderSettings::fogColor = Color::white;
    auto red = std::make_shared<Texture2D>(1, 1, std::vector<Color32>{{255, 0, 0, 255}});
    useMaterial("Unlit/Sky", "_Texture01", red);
    // A decoy: if the shader sampled _MainTex, the white would show up as green and blue at 255.
    material->setTexture("_MainTex", Texture2D::whiteTexture());
    // Seen from behind as well: a dome is looked at from inside.
    quad->transform()->setRotation(Quaternion::euler(0, 180, 0));
    std::vector<Color32> pixels = frame();
    const Color32 centre = pixels[static_cast<size_t>(kSize / 2 * kSize + kSize / 2)];
    EXPECT_EQ(centre.r, 255);
    EXPECT_EQ(centre.g, 0);
    EXPECT_EQ(centre.b, 0);
    EXPECT_EQ(Shader::find("Unlit/Sky")->renderQueue, kRenderQueueBackground);
}

}  // namespace
