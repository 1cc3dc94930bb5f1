// The city's dressing as the game builds it: what stands where, what each
// camera draws, and how the sky looks from a street at low quality.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "content/src/city/city_dressing.h"
#include "core/screen_manager.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_system.h"
#include "engine/scene/game_object.h"
#include "engine/scene/layer_mask.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_event_system.h"
#include "hud/minimap_camera.h"
#include "menus/quib_detect.h"
#include "tests/support/game_harness.h"
#include "vehicles/cam_smooth_follow.h"
#include "tools/level_geometry/runtime/billboarder.h"
#include "tools/level_geometry/runtime/material_switcher.h"
#include "tools/level_geometry/runtime/real_sky.h"
#include "vehicles/cam_effects.h"

namespace {

using citydrive_test::GameHarness;
using engine::GameObject;
using engine::Object;

template <class T>
size_t count() {
    return Object::findObjectsOfType<T>(true).size();
}

TEST(CityDressing, TheCityCarriesItsSkySignsAndSwitchesAndTheSkyShowsAboveTheStreetsAtLowQuality) {
    GameHarness::Settings settings;
    settings.offscreen = true;
    GameHarness game(settings);
    ASSERT_TRUE(game.bootToGarage());

    EXPECT_EQ(count<Billboarder>(), static_cast<size_t>(city_dressing::kSignCount));
    EXPECT_EQ(count<BillboardTrigger>(), static_cast<size_t>(city_dressing::kKnockDownSignCount));
    EXPECT_EQ(count<BillboardManager>(), 1u);
    std::vector<MeshFlasher*> help = Object::findObjectsOfType<MeshFlasher>(true);
    ASSERT_EQ(help.size(), static_cast<size_t>(city_dressing::kHelpSignCount));
    for (MeshFlasher* h : help) EXPECT_EQ(h->flashMeshes.size(), 3u);
    // Every building has a flat material for the minimap, and the minimap camera the switcher.
    size_t houses = 0;
    for (engine::MeshRenderer* r : Object::findObjectsOfType<engine::MeshRenderer>(true))
        houses += r->sharedMaterial() && r->sharedMaterial()->name == "house";
    EXPECT_GT(houses, 1000u);
    EXPECT_EQ(count<MaterialSwitch>(), houses);
    // The map camera (off until the HUD's map is shown) carries the switcher.
    MinimapCamera* mapCamera = Object::findObjectOfType<MinimapCamera>(true);
    ASSERT_NE(mapCamera, nullptr);
    ASSERT_NE(mapCamera->getComponent<MaterialSwitcher>(), nullptr);
    EXPECT_FALSE(mapCamera->getComponent<MaterialSwitcher>()->switcherEnabled);

    // Hundreds of physics steps on: no knock-down sign was set off by the road under it.
    for (BillboardTrigger* sign : Object::findObjectsOfType<BillboardTrigger>(true))
        EXPECT_EQ(sign->returnTime(), -1.0f) << sign->gameObject()->name();

    // The sky: its own camera below the game camera, drawing only its layer.
    ASSERT_TRUE(RealSky::Instance);
    engine::Camera* game_ = CamEffects::currentCamera.get();
    ASSERT_NE(game_, nullptr);
    auto* sky = RealSky::Instance->skyCamera->getComponent<engine::Camera>();
    ASSERT_NE(sky, nullptr);
    const int skyLayer = engine::LayerMask::nameToLayer("Sky");
    EXPECT_EQ(RealSky::Instance->gameObject()->layer(), skyLayer);
    EXPECT_EQ(static_cast<uint32_t>(sky->cullingMask), 1u << skyLayer);
    EXPECT_LT(sky->depth, game_->depth);
    EXPECT_GT(sky->farClipPlane, 450.0f) << "past the dome";
    EXPECT_EQ(game_->clearFlags, engine::CameraClearFlags::Depth);
    EXPECT_FALSE((static_cast<uint32_t>(game_->cullingMask) >> skyLayer) & 1u);
    EXPECT_NE(game_->getComponent<Foggy>(), nullptr);
    EXPECT_FALSE(engine::RenderSettings::fog) << "the scene's own fog stays off";
    EXPECT_EQ(RealSky::Instance->skyCamera->transform()->rotation(), engine::Quaternion::identity()) << "garage";

    // Play, at low quality, looking down a street and a little up.
    ASSERT_TRUE(game.startFreePlay());
    // The chase camera would take the game camera back to the car.
    ASSERT_TRUE(CamSmoothFollow::self);
    CamSmoothFollow::self->setEnabled(false);
    game.frames(60);  // the garage screen finishes popping down
    Quib_Detect::setQuality(2, false);
    game_->transform()->setPosition({150, 2.5f, 300});
    game_->transform()->setRotation(engine::Quaternion::euler(-12, 90, 0));
    game.frames(3);
    EXPECT_EQ(RealSky::Instance->skyCamera->transform()->rotation(), game_->transform()->rotation());
    // The map is on screen, and with it its camera and switcher.
    ASSERT_TRUE(MaterialSwitcher::self);
    EXPECT_EQ(MaterialSwitcher::self.get(), mapCamera->getComponent<MaterialSwitcher>());

    std::vector<engine::Color32> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(engine::RenderSystem::instance()->backend().readScreen(pixels, w, h));
    // Rows run bottom-up: compare the top row with one a quarter down, left of the minimap.
    auto at = [&](int x, int yFromTop) { return pixels[static_cast<size_t>((h - 1 - yFromTop) * w + x)]; };
    const engine::Color32 top = at(w / 3, 2), lower = at(w / 3, h / 4);
    EXPECT_GT(top.b, top.r + 60) << "deep blue overhead";
    EXPECT_GT(lower.r, top.r + 10) << "paler towards the horizon";
    EXPECT_GT(lower.g, top.g + 5);
    for (int x = 0; x < w * 3 / 4; x += 37)
        EXPECT_NEAR(at(x, 2).b, top.b, 8) << "sky across the whole top row, no building in it";

    // The minimap's flat buildings live for its own pass only.
    // A tap on the HUD's map (an area that draws nothing, over the map's pictures).
    engine::GameObject* map = GameHarness::find("btn_minimap");
    ASSERT_NE(map, nullptr);
    engine::GameObject* hit = engine::UIEventSystem::raycast(GameHarness::screenPoint(map));
    ASSERT_EQ(hit, map) << "covered by " << (hit ? hit->name() : std::string("nothing"));
    game.clickAt(GameHarness::screenPoint(map));
    game.frames(2);
    EXPECT_TRUE(MaterialSwitcher::self->switcherEnabled);
    for (MaterialSwitch* s : Object::findObjectsOfType<MaterialSwitch>()) ASSERT_FALSE(s->isLow());
    // CITYDRIVE_DRESSING_SHOT=<file.png> keeps the street view, to look at.
    if (const char* shot = std::getenv("CITYDRIVE_DRESSING_SHOT")) game.screenshot(shot);
}

}  // namespace
