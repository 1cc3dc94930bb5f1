// Frames drawn through the real GL code on the software rasteriser (EGL
// surfaceless), read back and checked pixel by pixel.

#include <unistd.h>

#include <cmath>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include "stb_image.h"
#pragma GCC diagnostic pop
#include "tests/engine/render/render_fixture.h"

#include "engine/render/display.h"
#include "engine/render/gui_batch.h"
#include "engine/render/render_index.h"
#include "engine/render/static_batches.h"
#include "engine/render/texture.h"

#include <SDL.h>

using namespace engine;
using render_test::RenderTest;

namespace {

// Channels are 0 to 255, held as int so that the tests can add margins and subtract freely.
struct Pixel {
    int r, g, b, a;
};

// Image rows here run top-down, as in the PNG.
class Image {
public:
    // Asking for 4 channels makes the data RGBA whatever the file holds, while the channels member
    // reports the file's own count. If loading fails, pixels stays empty and ok() returns false.
    explicit Image(const std::filesystem::path& path) {
        unsigned char* data = stbi_load(path.string().c_str(), &width, &height, &channels, 4);
        if (data) {
            // The bytes are copied, so the loader's buffer can be freed straight away.
            pixels.assign(data, data + static_cast<size_t>(width) * height * 4);
            stbi_image_free(data);
        }
    }
    bool ok() const { return !pixels.empty(); }
    // There is no bounds check: x and y must lie within the image, and ok() should have been
    // checked first.
    Pixel at(int x, int y) const {
        const unsigned char* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    int width = 0, height = 0, channels = 0;
    std::vector<unsigned char> pixels;
};

// Compares each colour channel on its own and ignores alpha. For example 0.1 x 255 = 25.5 rounds
// to 26, so the default tolerance accepts 24 to 28.
bool near(Pixel p, Color c, int tolerance = 2) {
    return std::abs(p.r - static_cast<int>(std::lround(c.r * 255))) <= tolerance &&
           std::abs(p.g - static_cast<int>(std::lround(c.g * 255))) <= tolerance &&
           std::abs(p.b - static_cast<int>(std::lround(c.b * 255))) <= tolerance;
}

std::string describe(Pixel p) {
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ")";
}

// A test calls start, builds a scene, and uses shoot to run a frame and read the saved PNG back.
// The pixel to look at is either fixed or found with project from a world point.
class OffscreenTest : public RenderTest {
protected:
    // Skips the test (logged) where no surfaceless EGL context can be made.
    bool start(int width, int height) {
        Screen::setSize(width, height);
        std::string error;
        auto backend = createOffscreenGlBackend(width, height, error);
        if (!backend) {
            std::fprintf(stderr, "offscreen rendering unavailable: %s\n", error.c_str());
            return false;
        }
        system = static_cast<RenderSystem*>(Engine::addSystem(std::make_unique<RenderSystem>(std::move(backend))));
        return true;
    }

    // A shot runs one frame of its own, so a change made just before it has exactly that frame in
    // which to show.
    Image shoot(const std::string& name) {
        Engine::runFrame(1.0f / 60.0f);
        auto path = tempFile(name);
        EXPECT_TRUE(system->saveScreenshot(path));
        return Image(path);
    }

    // Image coordinates (top-down) of a world point.
    static void project(const Camera* camera, Vector3 world, int& x, int& y) {
        Vector3 s = camera->worldToScreenPoint(world);
        x = static_cast<int>(s.x);
        // Screen y counts from the bottom and image rows from the top. With a height of 360,
        // screen y = 0 is row 359.
        y = Screen::height() - 1 - static_cast<int>(s.y);
    }

    void TearDown() override {
        // Looks through the log of the whole test, so a GL error or a failed shader build fails it
        // even when the pixels came out right.
        EXPECT_FALSE(glLog.contains("OpenGL error"));
        EXPECT_FALSE(glLog.contains("failed to build"));
        RenderTest::TearDown();
    }

    RenderSystem* system = nullptr;
    // As a member it is listening before start runs, so messages from setting up the context are
    // caught too.
    LogCapture glLog;
};

// A macro because GTEST_SKIP returns from the function it stands in. Inside start it would leave
// only the helper and the test would run on without a backend.
#define START_OR_SKIP(w, h)                                               \
    do {                                                                  \
        if (!start(w, h)) GTEST_SKIP() << "no EGL surfaceless context";   \
    } while (0)

TEST_F(OffscreenTest, LitCubeOnGroundWithFogShowsWhereDrawnAndClearColourElsewhere) {
    START_OR_SKIP(640, 360);
    const Color clear(0.1f, 0.2f, 0.4f, 1.0f);
    const Color fog(0.7f, 0.7f, 0.75f, 1.0f);
    RenderSettings::fog = true;
    RenderSettings::fogColor = fog;
    RenderSettings::fogDensity = 0.03f;
    RenderSettings::ambientLight = Color(0.25f, 0.25f, 0.25f, 1.0f);

    addPrimitive(PrimitiveType::Plane, Vector3::zero, Color(0.3f, 0.6f, 0.3f, 1.0f));
    addPrimitive(PrimitiveType::Cube, Vector3(0, 0.5f, 0), Color(0.9f, 0.1f, 0.1f, 1.0f));
    GameObject* sun = GameObject::create("Sun");
    sun->transform()->setRotation(Quaternion::euler(50, -30, 0));
    sun->addComponent<Light>()->intensity = 1.0f;
    Camera* camera = addCamera("Main Camera", Vector3(0, 2.5f, -6), Vector3(0, 0.5f, 0));
    camera->backgroundColor = clear;

    Image image = shoot("lit_cube.png");
    ASSERT_TRUE(image.ok());
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 360);

    int cx, cy;
    project(camera, Vector3(0, 0.5f, -0.5f), cx, cy);  // the front face of the cube
    Pixel cube = image.at(cx, cy);
    EXPECT_FALSE(near(cube, clear, 8)) << describe(cube);
    // Lighting and fog shift the exact colour, so the test asks for a clear lead of red over green
    // instead of a fixed value.
    EXPECT_GT(cube.r, cube.g + 40) << "the cube should read red: " << describe(cube);

    int gx, gy;
    // A spot on the plane beside the cube and nearer the camera, so the cube does not cover it.
    project(camera, Vector3(3.0f, 0, -2.0f), gx, gy);
    Pixel ground = image.at(gx, gy);
    EXPECT_FALSE(near(ground, clear, 8)) << describe(ground);
    EXPECT_GT(ground.g, ground.r) << describe(ground);

    // Above the horizon nothing is drawn: the clear colour, untouched by fog.
    for (auto [x, y] : {std::pair{5, 5}, std::pair{320, 4}, std::pair{634, 10}})
        EXPECT_TRUE(near(image.at(x, y), clear)) << x << "," << y << " " << describe(image.at(x, y));

    // The cube's lit face and its face away from the light differ.
    int sx, sy;
    project(camera, Vector3(-0.5f, 0.5f, 0.0f), sx, sy);
    int tx, ty;
    project(camera, Vector3(0.0f, 1.0f, 0.0f), tx, ty);
    // Moves three rows down the image from the centre of the top face. That face points another
    // way than the front, so the light must give it a different shade.
    ty += 3;
    EXPECT_NE(describe(image.at(tx, ty)), describe(cube));

    // Thick fog swallows the cube into the fog colour.
    RenderSettings::fogDensity = 5.0f;
    Image fogged = shoot("fogged_cube.png");
    ASSERT_TRUE(fogged.ok());
    // The camera has not moved, so cx and cy still mark the cube's front face. The corner must
    // keep the clear colour, because fog applies to what is drawn and not to the background.
    EXPECT_TRUE(near(fogged.at(cx, cy), fog, 3)) << describe(fogged.at(cx, cy));
    EXPECT_TRUE(near(fogged.at(5, 5), clear));
}

TEST_F(OffscreenTest, StillSceneryDrawsAsFewBatchesThatLookTheSameAndFollowAChangeTheNextFrame) {
    START_OR_SKIP(320, 180);
    const Color clear(0.1f, 0.2f, 0.4f, 1.0f);
    GameObject* sun = GameObject::create("Sun");
    sun->transform()->setRotation(Quaternion::euler(50, -30, 0));
    sun->addComponent<Light>()->intensity = 1.0f;
    RenderSettings::ambientLight = Color(0.3f, 0.3f, 0.3f, 1.0f);
    addPrimitive(PrimitiveType::Plane, Vector3(10, 0, 10), Color(0.3f, 0.6f, 0.3f, 1.0f))
        ->transform()->setLocalScale({3, 1, 3});
    // Two shared materials over turned, unevenly scaled boxes: normals and
    // positions both have to come out of the merge as they went in.
    auto red = std::make_shared<Material>("Standard");
    red->setColor(Color(0.9f, 0.2f, 0.1f, 1.0f));
    auto blue = std::make_shared<Material>("Standard");
    blue->setColor(Color(0.1f, 0.3f, 0.9f, 1.0f));
    std::vector<GameObject*> boxes;
    for (int i = 0; i < 24; ++i) {
        // Six columns and four rows, 3 apart. Box 8 is in column 2, row 1, at (8, 0.75, 7). The
        // height of 0.75 is half of the 1.5 scale, so the boxes stand on the ground.
        GameObject* box = addPrimitive(PrimitiveType::Cube, Vector3(2.0f + 3.0f * (i % 6), 0.75f, 4.0f + 3.0f * (i / 6)),
                                       Color::white);
        box->transform()->setRotation(Quaternion::euler(0, 17.0f * i, 0));
        box->transform()->setLocalScale({1.0f, 1.5f, 0.6f + 0.1f * (i % 3)});
        // Odd boxes are red and even ones blue, 12 of each, so neighbours belong to different
        // batches.
        box->getComponent<MeshRenderer>()->setSharedMaterial(i % 2 ? red : blue);
        boxes.push_back(box);
    }
    Camera* camera = addCamera("Main Camera", Vector3(9.5f, 7, -6), Vector3(9.5f, 0, 10));
    camera->backgroundColor = clear;

    // The first frame, before anything has settled, so nothing is merged: 24 boxes and the plane
    // make 25 draws.
    Image oneByOne = shoot("one_by_one.png");
    const int separateDraws = system->backend().stats().drawCalls;
    EXPECT_EQ(separateDraws, 25);
    // Two waits follow each other: renderers settle in the index, and batches are built after a
    // quiet time of their own. Five more frames give some slack.
    for (int i = 0; i < RenderIndex::kSettleFrames + StaticBatches::kSettleFrames + 5; ++i) Engine::runFrame(1.0f / 60.0f);
    Image batched = shoot("batched.png");
    EXPECT_EQ(system->backend().stats().drawCalls, 3) << "a batch per material, and the lone plane";
    ASSERT_TRUE(oneByOne.ok() && batched.ok());
    int differ = 0;
    for (int y = 0; y < batched.height; ++y)
        for (int x = 0; x < batched.width; ++x) {
            Pixel a = oneByOne.at(x, y), b = batched.at(x, y);
            // Merging may round positions and normals a little differently, so small shade
            // differences pass, and a few edge pixels may differ altogether.
            if (std::abs(a.r - b.r) > 3 || std::abs(a.g - b.g) > 3 || std::abs(a.b - b.b) > 3) ++differ;
        }
    EXPECT_LE(differ, 20) << "of " << batched.width * batched.height << " pixels";

    // The nearest box moves away and another turns green: both show the next frame.
    GameObject* moved = boxes[2];
    int ox, oy;
    project(camera, moved->transform()->position() + Vector3(0, 0.7f, -0.3f), ox, oy);
    // Confirms that the pixel shows the blue box first. Otherwise its absence after the move would
    // prove nothing.
    EXPECT_GT(batched.at(ox, oy).b, batched.at(ox, oy).r + 40) << describe(batched.at(ox, oy));
    moved->transform()->setPosition(Vector3(40, 0.75f, 10));
    // An unlit material, so the pixel can be compared with plain green whatever the light does.
    auto green = std::make_shared<Material>("Unlit/Color");
    green->setColor(Color::green);
    GameObject* painted = boxes[3];
    painted->getComponent<MeshRenderer>()->setSharedMaterial(green);
    Image changed = shoot("changed.png");
    // Both changed boxes had been merged, so they can no longer be drawn from the old batches and
    // the count rises above 3.
    EXPECT_GT(system->backend().stats().drawCalls, 3);
    Pixel gone = changed.at(ox, oy);
    EXPECT_FALSE(gone.b > gone.r + 40) << "the moved box still shows where it was: " << describe(gone);
    int px, py;
    project(camera, painted->transform()->position() + Vector3(0, 0.7f, 0), px, py);
    EXPECT_TRUE(near(changed.at(px, py), Color::green)) << describe(changed.at(px, py));
}

TEST_F(OffscreenTest, MissingTextureDrawsMagenta) {
    START_OR_SKIP(160, 90);
    LogCapture log;
    GameObject* quad = addPrimitive(PrimitiveType::Quad, Vector3::zero, Color::white, "Unlit/Texture");
    quad->getComponent<MeshRenderer>()->sharedMaterial()->setMainTexture(Texture2D::load("no/such/texture.png"));
    // The background has zero alpha on purpose, so the check on the corner pixel can tell whether
    // it reaches the file.
    addCamera("Main Camera", Vector3(0, 0, -1.5f), Vector3::zero)->backgroundColor = Color(0, 0, 0, 0);
    Image image = shoot("magenta.png");
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(image.at(1, 1).a, 255);  // the default background's zero alpha does not reach the file
    EXPECT_TRUE(near(image.at(80, 45), Color::magenta)) << describe(image.at(80, 45));
    // The missing file is reported once, not again when the quad is drawn.
    EXPECT_EQ(log.count("Texture not found: no/such/texture.png"), 1u);
}

TEST_F(OffscreenTest, FrontFacesAreClockwiseSoTheBackOfAQuadIsCulled) {
    START_OR_SKIP(160, 90);
    addPrimitive(PrimitiveType::Quad, Vector3::zero, Color::white, "Unlit/Color");
    Camera* camera = addCamera("Main Camera", Vector3(0, 0, -1.5f), Vector3::zero);
    camera->backgroundColor = Color::black;
    Image front = shoot("quad_front.png");
    ASSERT_TRUE(front.ok());
    EXPECT_TRUE(near(front.at(80, 45), Color::white)) << describe(front.at(80, 45));

    camera->transform()->setPosition(Vector3(0, 0, 1.5f));
    // The camera must be turned round as well. Left facing away from the quad, it would see black
    // whether or not the back is culled.
    camera->transform()->lookAt(Vector3::zero);
    Image back = shoot("quad_back.png");
    EXPECT_TRUE(near(back.at(80, 45), Color::black)) << describe(back.at(80, 45));
}

TEST_F(OffscreenTest, CamerasDrawInDepthOrderIntoTheirViewports) {
    START_OR_SKIP(200, 100);
    // Created before the left camera but given a higher depth, so creation order and draw order
    // differ.
    Camera* right = addCamera("Right", Vector3(0, 0, -5), Vector3::zero, false);
    right->rect = Rect(0.5f, 0, 0.5f, 1);
    right->backgroundColor = Color::green;
    right->depth = 1;
    Camera* left = addCamera("Left", Vector3(0, 0, -5), Vector3::zero, false);
    left->rect = Rect(0, 0, 0.5f, 1);
    left->backgroundColor = Color::red;
    // Drawn last over the middle, clearing depth only: the colours stay.
    Camera* overlay = addCamera("Overlay", Vector3(0, 0, -5), Vector3::zero, false);
    // On a 200 x 100 screen this covers x from 50 to 150 and y from 25 to 75, across the seam
    // between the other two.
    overlay->rect = Rect(0.25f, 0.25f, 0.5f, 0.5f);
    overlay->clearFlags = CameraClearFlags::Depth;
    overlay->depth = 5;
    // The cube is only in the overlay camera's layers.
    GameObject* cube = addPrimitive(PrimitiveType::Cube, Vector3::zero, Color::blue, "Unlit/Color");
    cube->setLayer(8);
    // Were the cube in these layers too, blue in the middle would not show that the overlay camera
    // drew it.
    left->cullingMask = right->cullingMask = ~(1 << 8);

    Image image = shoot("viewports.png");
    ASSERT_TRUE(image.ok());
    EXPECT_TRUE(near(image.at(10, 50), Color::red)) << describe(image.at(10, 50));
    EXPECT_TRUE(near(image.at(190, 50), Color::green)) << describe(image.at(190, 50));
    EXPECT_TRUE(near(image.at(100, 50), Color::blue)) << describe(image.at(100, 50));
    // Column 60 is within the overlay's span but row 10 is above it, so the left camera's red must
    // remain.
    EXPECT_TRUE(near(image.at(60, 10), Color::red));  // outside the overlay's rect
}

TEST_F(OffscreenTest, OverlayQuadsUseTopLeftPixelsAndTheScissor) {
    START_OR_SKIP(160, 120);
    addCamera("Main Camera", Vector3(0, 0, -5), Vector3::zero)->backgroundColor = Color::black;
    // The callback is kept and called during the frame that shoot runs, not here.
    RenderSystem::addOverlay([](GuiBatch& batch) {
        batch.drawQuad(Rect(0, 0, 20, 10), nullptr, Color::blue);
        batch.setScissor(Rect(100, 100, 10, 10));
        // The quad covers 90 to 130 both ways, but the scissor lets through only 100 to 110. So
        // (105, 105) is yellow, while (95, 95) and (120, 119) stay black.
        batch.drawQuad(Rect(90, 90, 40, 40), nullptr, Color::yellow);
        // The scissor is state of the batch and would go on clipping whatever is drawn after it.
        batch.clearScissor();
    });
    Image image = shoot("overlay.png");
    ASSERT_TRUE(image.ok());
    EXPECT_TRUE(near(image.at(5, 5), Color::blue)) << describe(image.at(5, 5));
    // If y counted from the bottom, the blue quad would show up here.
    EXPECT_TRUE(near(image.at(5, 115), Color::black));
    EXPECT_TRUE(near(image.at(105, 105), Color(1, 0.92f, 0.016f, 1), 3)) << describe(image.at(105, 105));
    EXPECT_TRUE(near(image.at(95, 95), Color::black)) << describe(image.at(95, 95));
    EXPECT_TRUE(near(image.at(120, 120 - 1), Color::black));
}

TEST_F(OffscreenTest, CameraDrawsIntoARenderTextureThatCanBeReadBack) {
    START_OR_SKIP(64, 64);
    auto target = std::make_shared<RenderTexture>(32, 16);
    Camera* camera = addCamera("Mirror", Vector3(0, 0, -5), Vector3::zero, false);
    camera->targetTexture = target;
    camera->backgroundColor = Color::cyan;
    // The aspect comes from the texture, 32 / 16 = 2, and not from the square screen.
    EXPECT_FLOAT_EQ(camera->aspect(), 2.0f);
    Image screen = shoot("render_texture_screen.png");
    std::vector<Color32> pixels;
    ASSERT_TRUE(target->readPixels(pixels));
    ASSERT_EQ(pixels.size(), 32u * 16u);
    // The camera sees no objects, so the clear colour fills the texture and any index would do.
    // Entry 100 is row 3, column 4.
    EXPECT_EQ(pixels[100], Color32(0, 255, 255, 255));
    EXPECT_TRUE(near(screen.at(10, 10), Color::black));  // nothing drew to the screen
}

TEST_F(OffscreenTest, DisplaySetupStartsOffscreenWithoutSdlVideo) {
    Screen::setSize(320, 200);
    DisplayOptions options;
    options.width = 320;
    options.height = 200;
    DisplaySystems systems = addDisplaySystems("offscreen", options);
    // Setup falls back to another mode where no context can be made, and that is not a failure of
    // this test.
    if (systems.mode != "offscreen") GTEST_SKIP() << "no EGL surfaceless context";
    ASSERT_NE(systems.render, nullptr);
    EXPECT_TRUE(systems.render->backend().drawsPixels());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    addCamera("Main Camera", Vector3(0, 0, -5), Vector3::zero)->backgroundColor = Color::white;
    Engine::runFrame(1.0f / 60.0f);
    auto path = tempFile("display_offscreen.png");
    // This only asks for a screenshot. The file is written during a later frame, so another frame
    // has to run before the image is loaded.
    ScreenCapture::captureScreenshot(path.string());
    Engine::runFrame(1.0f / 60.0f);
    Image image(path);
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(image.width, 320);
    EXPECT_TRUE(near(image.at(160, 100), Color::white));
}

}  // namespace
