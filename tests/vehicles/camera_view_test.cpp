// What a player sees of their car through the chase camera: the real game
// drawn offscreen at 640 x 360, in free play in vehicle 0. Each check draws
// the frame (A), then the same state again, unstepped, with the car's
// renderers off (B): the pixels that differ are the car. It must be a fair
// part of the picture, well inside it and near its middle, while driving
// forwards (the camera behind) and while reversing (the camera in front).
//
// With CITYDRIVE_TEST_SHOTS naming a folder, frame A of each check is
// written there as a PNG for a person to look at.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/rooter.h"
#include "engine/math/color.h"
#include "engine/platform/input.h"
#include "engine/platform/key_code.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "tests/support/auto_driver.h"
#include "tests/support/game_harness.h"
#include "hud/minimap_camera.h"
#include "vehicles/cam_effects.h"
#include "vehicles/copy_to_screen_rt.h"
#include "vehicles/motorcycle_controller.h"

namespace {

using citydrive_test::AutoDriver;
using citydrive_test::GameHarness;
using engine::GameObject;
using engine::Vector3;

constexpr int kWidth = 640, kHeight = 360;

struct CarInView {
    int pixels = 0;
    int minX = kWidth, maxX = -1, minY = kHeight, maxY = -1;  // rows from the bottom
    double fraction() const { return static_cast<double>(pixels) / (kWidth * kHeight); }
    double centreX() const { return (minX + maxX) * 0.5 / kWidth; }
    double centreY() const { return (minY + maxY) * 0.5 / kHeight; }
};

std::ostream& operator<<(std::ostream& out, const CarInView& v) {
    return out << v.pixels << " pixels (" << v.fraction() * 100 << " %) in x " << v.minX << ".." << v.maxX << ", y "
               << v.minY << ".." << v.maxY;
}

// The steepest step between neighbouring pixels along a row (row 0 at the
// bottom), in summed channel values: a sharp edge gives a big one, a blurred edge small ones.
int steepestStep(const std::vector<engine::Color32>& pixels, int row, int fromX, int toX) {
    int steepest = 0;
    for (int x = fromX; x < toX; ++x) {
        const engine::Color32 p = pixels[static_cast<size_t>(row) * kWidth + x];
        const engine::Color32 q = pixels[static_cast<size_t>(row) * kWidth + x + 1];
        steepest = std::max(steepest, std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b));
    }
    return steepest;
}

void saveShot(GameHarness& game, const std::string& shot) {
    if (const char* folder = std::getenv("CITYDRIVE_TEST_SHOTS")) {
        std::filesystem::create_directories(folder);
        game.screenshot((std::filesystem::path(folder) / shot).string());
    }
}

// Frame A as the game drew it is what a person gets to see; the check
// redraws it, unstepped, without the minimap (its top-down camera draws the
// car too, in its corner), then again without the car (B).
CarInView carInView(GameHarness& game, Motorcycle_Controller* car, const std::string& shot) {
    CarInView view;
    saveShot(game, shot);
    engine::Camera* map = MinimapCamera::Instance ? MinimapCamera::Instance->SelfCamera.get() : nullptr;
    const bool mapOn = map && map->enabled();
    if (mapOn) map->setEnabled(false);
    std::vector<engine::Color32> a, b;
    int w = 0, h = 0;
    game.redraw();
    if (!game.readScreen(a, w, h) || w != kWidth || h != kHeight) {
        ADD_FAILURE() << "no frame of " << kWidth << " x " << kHeight << " to read (got " << w << " x " << h << ")";
        if (mapOn) map->setEnabled(true);
        return view;
    }
    std::vector<engine::Renderer*> parts = car->gameObject()->getComponentsInChildren<engine::Renderer>();
    for (engine::Renderer* r : parts) r->setEnabled(false);
    game.redraw();
    for (engine::Renderer* r : parts) r->setEnabled(true);
    if (mapOn) map->setEnabled(true);
    EXPECT_TRUE(game.readScreen(b, w, h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const engine::Color32 p = a[static_cast<size_t>(y) * w + x], q = b[static_cast<size_t>(y) * w + x];
            if (p.r == q.r && p.g == q.g && p.b == q.b) continue;
            ++view.pixels;
            view.minX = std::min(view.minX, x);
            view.maxX = std::max(view.maxX, x);
            view.minY = std::min(view.minY, y);
            view.maxY = std::max(view.maxY, y);
        }
    }
    return view;
}

void expectCarWellInView(const CarInView& v, const char* when) {
    SCOPED_TRACE(when);
    EXPECT_GE(v.fraction(), 0.005) << v;
    EXPECT_GT(v.minX, 0) << v;
    EXPECT_LT(v.maxX, kWidth - 1) << v;
    EXPECT_GT(v.minY, 0) << v;
    EXPECT_LT(v.maxY, kHeight - 1) << v;
    EXPECT_LT(v.maxX - v.minX + 1, kWidth / 2) << v;
    EXPECT_GE(v.centreX(), 0.35) << v;
    EXPECT_LE(v.centreX(), 0.65) << v;
    EXPECT_GE(v.centreY(), 0.25) << v;
    EXPECT_LE(v.centreY(), 0.75) << v;
}

// Metres the camera stands ahead of the car (negative: behind it).
float cameraAhead(const Motorcycle_Controller* car) {
    const engine::Transform* camera = CamEffects::currentCamera->transform();
    const engine::Transform* t = car->transform();
    return Vector3::dot(camera->position() - t->position(), t->forward());
}

TEST(ChaseCameraView, ThePlayersCarIsInTheMiddleOfThePictureDrivingForwardsAndReversing) {
    GameHarness::Settings settings;
    settings.offscreen = true;
    settings.screenWidth = kWidth;
    settings.screenHeight = kHeight;
    GameHarness game(settings);
    ASSERT_TRUE(game.bootToGarage());
    if (game.session().mode != citydrive_app::DisplayMode::Offscreen) GTEST_SKIP() << "no offscreen renderer here";

    // The garage's skyline behind its blur backdrop: the up arrow blurs it.
    // The garage camera first swings round to its rest angle behind the car.
    game.frames(240);
    std::vector<engine::Color32> pixels;
    int w = 0, h = 0;
    const int skylineRow = kHeight * 3 / 4, towersFrom = kWidth / 5, towersTo = kWidth * 7 / 10;
    ASSERT_TRUE(game.readScreen(pixels, w, h));
    const int sharp = steepestStep(pixels, skylineRow, towersFrom, towersTo);
    game.holdKey(engine::KeyCode::UpArrow, true);
    game.frames(120);  // 2 px of blur
    game.holdKey(engine::KeyCode::UpArrow, false);
    game.frame();
    saveShot(game, "garage_blur.png");
    ASSERT_TRUE(game.readScreen(pixels, w, h));
    const int soft = steepestStep(pixels, skylineRow, towersFrom, towersTo);
    EXPECT_GT(sharp, 150);
    EXPECT_LT(soft, sharp / 2) << "sharp " << sharp;

    ASSERT_TRUE(game.startFreePlay());
    Motorcycle_Controller* car = Motorcycle_Controller::playerCar();
    ASSERT_NE(car, nullptr);
    engine::Handle<Motorcycle_Controller> held(car);

    // Five seconds down the start road.
    AutoDriver driver(game);
    driver.aimAt(car->transform()->position() + car->transform()->forward() * 400.0f);
    driver.drive(300);
    ASSERT_TRUE(held);
    EXPECT_LT(cameraAhead(car), -5.0f);
    const CarInView forwards = carInView(game, car, "chase_forward.png");
    expectCarWellInView(forwards, "driving forwards");
    std::printf("car in view driving forwards: %s; camera %.1f m ahead, speed %.1f m/s\n",
                ::testing::PrintToString(forwards).c_str(), cameraAhead(car), car->speedPercentClamped() * 100);

    // The back key brakes, then reverses; the camera swings round in front.
    driver.release();
    game.holdKey(engine::KeyCode::S, true);
    ASSERT_TRUE(game.runUntil([&] { return held && car->isReversing(); }, 600));
    game.frames(120);
    ASSERT_TRUE(held);
    EXPECT_TRUE(car->isReversing());
    EXPECT_GT(cameraAhead(car), 5.0f);
    const CarInView reversing = carInView(game, car, "chase_reversing.png");
    expectCarWellInView(reversing, "reversing");
    std::printf("car in view reversing: %s; camera %.1f m ahead, speed %.1f m/s\n",
                ::testing::PrintToString(reversing).c_str(), cameraAhead(car), car->speedPercentClamped() * 100);
    game.holdKey(engine::KeyCode::S, false);

    // The orbit spectator view (V) round the car, then B lays the negative over it.
    game.frames(20);
    game.pressKey(engine::KeyCode::V);
    game.frames(30);
    const CarInView orbit = carInView(game, car, "spectator_orbit.png");
    expectCarWellInView(orbit, "orbit spectator");
    // The HUD (drawn after the cameras, over a good part of the screen) is put
    // away, so every pixel of the pictures is the cameras'.
    GameObject* hud = Rooter::Instance ? Rooter::Instance->MobileHUD_Prefab.get() : nullptr;
    ASSERT_NE(hud, nullptr);
    hud->setActive(false);
    game.pressKey(engine::KeyCode::B);
    std::vector<engine::Color32> negative, plain;
    ASSERT_TRUE(game.readScreen(negative, w, h));
    saveShot(game, "spectator_negative.png");
    GameObject* view = GameHarness::find("spectator_orbit");
    ASSERT_NE(view, nullptr);
    view->getComponent<CopyToScreenRT>()->setEnabled(false);
    game.redraw();
    ASSERT_TRUE(game.readScreen(plain, w, h));
    // Every pixel is one minus the plain picture.
    int inverted = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        const engine::Color32 n = negative[i], p = plain[i];
        if (std::abs(n.r + p.r - 255) <= 2 && std::abs(n.g + p.g - 255) <= 2 && std::abs(n.b + p.b - 255) <= 2) ++inverted;
    }
    EXPECT_GT(inverted, static_cast<int>(plain.size() * 9 / 10));
}

}  // namespace
