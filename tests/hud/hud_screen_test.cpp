// The HUD as a player sees it: the real game drawn by the software renderer
// at 1280 x 720, in free play in the city with a car. The pictures are kept
// beside the test program (hud_screen_*.png).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "app/boot.h"
#include "core/rooter.h"
#include "core/tt.h"
#include "engine/platform/screen.h"
#include "engine/render/texture.h"
#include "engine/scene/game_object.h"
#include "engine/ui/ui_widget.h"
#include "hud/instructor.h"
#include "tests/support/auto_driver.h"
#include "tests/support/game_harness.h"
#include "vehicles/car_main.h"
#include "vehicles/motorcycle_controller.h"

namespace {

using citydrive_test::AutoDriver;
using citydrive_test::GameHarness;
using engine::Color32;
using engine::Vector2;

// A drawn frame, read back from the PNG the game wrote.
struct Picture {
    std::shared_ptr<engine::Texture2D> image;

    // Written into the run's own data folder, so no run leaves pictures behind.
    static Picture take(GameHarness& game, const std::string& name) {
        const std::string file = (game.dataDir() / name).string();
        EXPECT_TRUE(game.screenshot(file)) << file;
        return {engine::Texture2D::load(file)};
    }
    // Screen pixels, y up from the bottom.
    Color32 at(float x, float y) const { return Color32(image->getPixel(int(x), int(y))); }
};

struct Area {
    Vector2 centre;  // screen pixels, y up
    float width, height;
};

Area areaOf(const char* name) {
    engine::GameObject* o = GameHarness::find(name);
    EXPECT_NE(o, nullptr) << name;
    if (!o) return {};
    auto* w = o->getComponent<engine::UIWidget>();
    const float scale = float(engine::Screen::height()) / 720.0f;
    return {GameHarness::screenPoint(o), w->width() * scale, w->height() * scale};
}

// Red text: the flash is posted red so no sky or wall reads as it.
int redTextPixels(const Picture& p, const Area& a) {
    int n = 0;
    for (float y = a.centre.y - a.height / 2; y < a.centre.y + a.height / 2; ++y)
        for (float x = a.centre.x - a.width / 2; x < a.centre.x + a.width / 2; ++x) {
            const Color32 c = p.at(x, y);
            if (c.r > 200 && c.g < 110 && c.b < 110) ++n;
        }
    return n;
}

// The share of points on a button's ring (at 57 of its 128 pixels) drawn in the colour.
float ringShare(const Picture& p, const Area& a, bool (*matches)(Color32)) {
    const float r = a.width * 57.0f / 128.0f;
    int hits = 0;
    const int samples = 48;
    for (int i = 0; i < samples; ++i) {
        const float t = 6.2831853f * float(i) / float(samples);
        if (matches(p.at(a.centre.x + r * std::cos(t), a.centre.y + r * std::sin(t)))) ++hits;
    }
    return float(hits) / float(samples);
}
bool white(Color32 c) { return c.r > 215 && c.g > 215 && c.b > 215; }
bool gold(Color32 c) { return c.r > 215 && c.g > 165 && c.b < 120; }

void setScheme(GameHarness& game, bool tilt) {
    // What the control-scheme option does.
    CarMain::accelerometerControls = tilt;
    if (Rooter* root = Rooter::Instance.get()) root->UpdateInGameControl();
    game.frames(3);
}

TEST(HudScreen, FlashMinimapAndDrivingButtonsInTheCity) {
    GameHarness::Settings settings;
    settings.offscreen = true;
    GameHarness game(settings);
    ASSERT_TRUE(game.bootToGarage());
    if (game.session().mode != citydrive_app::DisplayMode::Offscreen)
        GTEST_SKIP() << "no offscreen renderer here (surfaceless EGL missing); the HUD was not drawn";
    ASSERT_TRUE(game.startFreePlay());
    setScheme(game, false);
    // Down the start road for three seconds, as a player would (the chase camera settles).
    Motorcycle_Controller* car = Motorcycle_Controller::playerCar();
    AutoDriver driver(game);
    driver.aimAt(car->transform()->position() + car->transform()->forward() * 400.0f);
    driver.drive(180);

    // A message on line 1, gone 3.2 s later.
    Instructor::flash(TT::red("HUD CHECK"), false);
    game.frames(2);
    const Area line1 = areaOf("line1");
    const Picture flashed = Picture::take(game, "hud_screen_flash.png");
    EXPECT_GT(redTextPixels(flashed, line1), 150);

    // The minimap: the city drawn from above, many colours, the arrow in the middle.
    const Area map = areaOf("minimap_texture");
    std::set<uint32_t> colours;
    for (float dy = -85; dy <= 85; dy += 10)
        for (float dx = -85; dx <= 85; dx += 10) {
            if (dx * dx + dy * dy > 85 * 85 || dx * dx + dy * dy < 20 * 20) continue;
            const Color32 c = flashed.at(map.centre.x + dx, map.centre.y + dy);
            colours.insert(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
        }
    EXPECT_GE(colours.size(), 16u);
    int arrow = 0;
    for (float dy = -8; dy <= 8; ++dy)
        for (float dx = -8; dx <= 8; ++dx)
            if (gold(flashed.at(map.centre.x + dx, map.centre.y + dy))) ++arrow;
    EXPECT_GT(arrow, 30);

    // Touch controls: the steering buttons are drawn where they sit, the tilt handbrake is not.
    const Area left = areaOf("btn_left"), right = areaOf("btn_right");
    EXPECT_GT(ringShare(flashed, left, white), 0.9f);
    EXPECT_GT(ringShare(flashed, right, white), 0.9f);

    driver.drive(192);
    const Picture later = Picture::take(game, "hud_screen_touch.png");
    EXPECT_LT(redTextPixels(later, line1), 10);

    // Tilt: the city shows where the steering buttons were, and the tilt handbrake appears.
    driver.release();
    setScheme(game, true);
    const Area handbrake = areaOf("btn_handbrake_tilt");
    const Picture tilt = Picture::take(game, "hud_screen_tilt.png");
    EXPECT_LT(ringShare(tilt, left, white), 0.3f);
    EXPECT_LT(ringShare(tilt, right, white), 0.3f);
    EXPECT_GT(ringShare(tilt, handbrake, gold), 0.9f);
    EXPECT_LT(ringShare(later, handbrake, gold), 0.3f);
}

}  // namespace
