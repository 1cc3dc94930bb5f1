// The in-game HUD's widget cost per frame: 300 widgets under one root on a
// 1920 x 1080 screen (40 labels whose text changes every frame, as the race
// HUD's timers, counters and flash lines do, 60 static labels, 200 sprites of
// assorted types, a quarter of everything anchored to the screen edges),
// laid out and turned into overlay draw data. A second case adds a screen
// resize every frame (every anchor re-applied), the worst case.
//
// The front-end screens' own costs, on the real layouts and catalogue:
//   BM_GarageDisplayCar       the garage showing the next catalogue vehicle
//                             (the old preview destroyed, the new one copied
//                             from its template, its colliders switched off)
//   BM_SelectPopUpWithGrid    the race select popping up for the first time,
//                             building its sixteen grid buttons from the template
// Each reports the median of its calls and `frame_share`, that median over a
// 16.7 ms frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/src/menus/screens.h"
#include "content/src/vehicles/vehicle_catalogue.h"
#include "core/game_manager.h"
#include "core/level_manager.h"
#include "engine/core/preferences.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/platform_system.h"
#include "engine/render/camera.h"
#include "menus/button_spacer.h"
#include "menus/clicky_unlocky.h"
#include "menus/quib_manager.h"
#include "menus/quib_purchase.h"
#include "menus/quib_select.h"
#include "races/race_handler.h"
#include "vehicles/garage_camera.h"
#include "vehicles/vehicle_manager.h"

#include "engine/core/log.h"
#include "engine/platform/screen.h"
#include "engine/render/gui_batch.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_atlas.h"
#include "engine/ui/ui_draw_builder.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_panel.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_sprite.h"
#include "engine/ui/ui_system.h"

using namespace engine;

namespace {

struct Hud {
    UIRoot* root = nullptr;
    std::vector<UILabel*> changing;
    int widgets = 0;
};

Hud buildHud() {
    Engine::resetForTests();
    UISystem::resetStatics();
    Log::setConsoleOutput(false);
    Screen::setSize(1920, 1080);
    Hud hud;
    GameObject* rootGo = GameObject::create("UI Root");
    hud.root = rootGo->addComponent<UIRoot>();
    hud.root->manualHeight = 720;

    std::vector<UISpriteImage> images;
    images.push_back(UISpriteImage::solid("white", 8, 8, Color32(255, 255, 255, 255)));
    UISpriteImage frame = UISpriteImage::solid("frame", 32, 32, Color32(30, 30, 90, 255));
    frame.borderLeft = frame.borderRight = frame.borderTop = frame.borderBottom = 6;
    images.push_back(frame);
    images.push_back(UISpriteImage::solid("gauge", 64, 16, Color32(40, 200, 255, 255)));
    UIAtlasPtr atlas = UIAtlas::build(std::move(images), "hud");

    // Four panels, as the HUD, the bonus and combo texts and the touch controls.
    std::vector<GameObject*> panels;
    for (int p = 0; p < 4; ++p) {
        GameObject* go = GameObject::create("panel" + std::to_string(p), rootGo->transform());
        go->addComponent<UIPanel>()->setDepth(p);
        panels.push_back(go);
    }
    auto place = [&](UIWidget* w, int i) {
        w->transform()->setLocalPosition({static_cast<float>((i * 37) % 1200 - 600), static_cast<float>((i * 53) % 680 - 340), 0});
        w->setDepth(i % 7);
        if (i % 4 == 0) {
            w->rightAnchor.set(rootGo, 1.0f, -20.0f - (i % 50));
            w->topAnchor.set(rootGo, 1.0f, -20.0f - (i % 30));
        }
        ++hud.widgets;
    };
    for (int i = 0; i < 200; ++i) {
        GameObject* go = GameObject::create("sprite" + std::to_string(i), panels[i % 4]->transform());
        UISprite* s = go->addComponent<UISprite>();
        s->setAtlas(atlas);
        s->setDimensions(40 + i % 60, 20 + i % 40);
        if (i % 3 == 0) {
            s->setSpriteName("frame");
            s->setType(UISpriteType::Sliced);
        } else if (i % 3 == 1) {
            s->setSpriteName("gauge");
            s->setType(UISpriteType::Filled);
            s->setFillAmount(0.3f + (i % 7) * 0.1f);
        } else {
            s->setSpriteName("white");
        }
        place(s, i);
    }
    for (int i = 0; i < 100; ++i) {
        GameObject* go = GameObject::create("label" + std::to_string(i), panels[i % 4]->transform());
        UILabel* l = go->addComponent<UILabel>();
        l->setDimensions(220, 30);
        l->setFontSize(i % 2 ? 20 : 28);
        l->setText(i < 40 ? "LAP 1/3" : "[FFCC00]BOOST[-] ready");
        place(l, 200 + i);
        if (i < 40) hud.changing.push_back(l);
    }
    hud.root->updateAllAnchors();
    return hud;
}

void changeLabels(Hud& hud, int frame) {
    static const char* const kWords[] = {"LAP ", "POS ", "DRIFT: ", "[F83636]LAST LAP![-] ", "TIME "};
    for (size_t i = 0; i < hud.changing.size(); ++i)
        hud.changing[i]->setText(std::string(kWords[i % 5]) + std::to_string(frame * 7 + static_cast<int>(i)) + "/" +
                                 std::to_string(i % 6 + 1));
}

void BM_HudFrame(benchmark::State& state) {
    Hud hud = buildHud();
    GuiBatch batch;
    int frame = 0;
    UIDrawStats stats;
    for (auto _ : state) {
        changeLabels(hud, ++frame);
        batch.begin(Screen::width(), Screen::height());
        stats = UIDrawBuilder::build(batch);
        benchmark::DoNotOptimize(batch.vertices().data());
    }
    state.counters["widgets"] = hud.widgets;
    state.counters["quads"] = stats.quads;
    state.counters["batches"] = stats.batches;
    Engine::resetForTests();
}
BENCHMARK(BM_HudFrame)->Unit(benchmark::kMicrosecond);

void BM_HudFrameWithResize(benchmark::State& state) {
    Hud hud = buildHud();
    GuiBatch batch;
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        Screen::setSize(frame % 2 ? 1920 : 2400, 1080);
        hud.root->updateAllAnchors();
        changeLabels(hud, frame);
        batch.begin(Screen::width(), Screen::height());
        UIDrawBuilder::build(batch);
        benchmark::DoNotOptimize(batch.vertices().data());
    }
    Engine::resetForTests();
}
BENCHMARK(BM_HudFrameWithResize)->Unit(benchmark::kMicrosecond);

// --- the front-end screens ------------------------------------------------------------------

constexpr double kFrameMs = 1000.0 / 60.0;

using Clock = std::chrono::steady_clock;

void reportMedian(benchmark::State& state, std::vector<double>& micros) {
    if (micros.empty()) return;
    std::nth_element(micros.begin(), micros.begin() + micros.size() / 2, micros.end());
    const double median = micros[micros.size() / 2];
    state.counters["median_us"] = median;
    state.counters["frame_share"] = median / 1000.0 / kFrameMs;
}

// A widget root with the menu manager, the managers the screens call and an
// open preferences store; the physics world for the garage's vehicles.
GameObject* screenScene() {
    Engine::resetForTests();
    UISystem::resetStatics();
    Physics::resetStatics();
    QuibManager::resetStatics();
    Quib_Purchase::resetStatics();
    Quib_Select::resetStatics();
    LevelManager::resetStatics();
    GameManager::resetStatics();
    VehicleManager::resetStatics();
    GarageCamera::resetStatics();
    Log::setConsoleOutput(false);
    Screen::setSize(1280, 720);
    PlayerPrefs::open(std::filesystem::temp_directory_path() / "citydrive_bench_screens_prefs.sqlite");
    Engine::addSystem(std::make_unique<HeadlessPlatformSystem>());
    Engine::addSystem(std::make_unique<UISystem>());
    PhysicsWorld::install();
    GameObject* managers = GameObject::create("managers");
    managers->addComponent<GameManager>();
    GameObject* rootGo = GameObject::create("UI Root");
    rootGo->addComponent<UIRoot>()->manualHeight = 720;
    GameObject* holder = GameObject::create("QuibManager", rootGo->transform());
    holder->addComponent<QuibManager>();
    return holder;
}

void BM_GarageDisplayCar(benchmark::State& state) {
    GameObject* holder = screenScene();
    vehicle_catalogue::registerVehicleTemplates();
    auto* catalogue = GameObject::create("catalogue")->addComponent<VehicleManager>();
    VehicleManager::self = catalogue;
    vehicle_catalogue::fillCatalogue(*catalogue);
    GameObject* set = GameObject::create("garage_set");
    GameObject::create("named_turntable_spawnpoint", set->transform())->transform()->setLocalPosition({0, 0.265f, 0});
    GameObject* camera = GameObject::create("garage_camera", set->transform());
    camera->addComponent<Camera>();
    GarageCamera::self = camera->addComponent<GarageCamera>();
    buildGarageScreen(holder, holder->transform()->parent()->gameObject());
    QuibManager::self->collectChildMenus();
    Quib_Purchase::show();
    for (int i = 0; i < 60; ++i) Engine::runFrame(1.0f / 60.0f);

    Quib_Purchase* garage = Quib_Purchase::self.get();
    const int count = static_cast<int>(catalogue->availableVehicles.size());
    std::vector<double> micros;
    int next = 1;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        garage->displayCar(next, true);
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        next = (next + 1) % count;
        // The preview starts in the frame after it appears, as in the game.
        state.PauseTiming();
        Engine::runFrame(1.0f / 60.0f);
        state.ResumeTiming();
    }
    state.counters["vehicles"] = count;
    reportMedian(state, micros);
    Engine::resetForTests();
}
BENCHMARK(BM_GarageDisplayCar)->Unit(benchmark::kMicrosecond)->Iterations(220);

void BM_SelectPopUpWithGrid(benchmark::State& state) {
    GameObject* holder = screenScene();
    for (int race = 0; race < 16; ++race) {
        auto* track = GameObject::create("race_" + std::to_string(race))->addComponent<RaceHandler>();
        track->raceNumber = race;
        track->myName = "track" + std::to_string(race);
    }
    buildSelectScreen(holder, holder->transform()->parent()->gameObject());
    QuibManager::self->collectChildMenus();
    std::vector<double> micros;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        Quib_Select::show();
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        // Put the grid back to its template alone, so the next pop-up builds it again.
        state.PauseTiming();
        Engine::runFrame(1.0f / 60.0f);
        QuibManager::hideAllMenus();
        ButtonSpacer* spacer = Quib_Select::self->initialSpacer.get();
        for (size_t i = 1; i < spacer->allclickies.size(); ++i)
            Object::destroyImmediate(spacer->allclickies[i]->gameObject());
        spacer->allButtons.clear();
        spacer->allclickies.clear();
        state.ResumeTiming();
    }
    reportMedian(state, micros);
    Engine::resetForTests();
}
BENCHMARK(BM_SelectPopUpWithGrid)->Unit(benchmark::kMicrosecond)->Iterations(100);

}  // namespace

// --- the game's own HUD ------------------------------------------------------------
// One headless frame of the real HUD template in a race: the HUD director,
// every touch button and read-out, 100 minimap markers projected, the five
// race overlays and five opponents close behind the player with their
// markers following them. After it has settled, a still HUD (nothing
// moving) is also timed, counting the widget geometry rebuilt over 100 frames
// (it should be none).

#include "content/src/hud/hud_layout.h"
#include "core/game_manager.h"
#include "core/rooter.h"
#include "engine/platform/platform_system.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_camera.h"
#include "engine/ui/ui_widget.h"
#include "hud/instructor.h"
#include "hud/minimap_manager.h"
#include "hud/mobile_hud_handler.h"
#include "races/competitor.h"
#include "races/race_handler.h"
#include "races/race_manager.h"
#include "vehicles/cam_effects.h"
#include "vehicles/car_main.h"
#include "vehicles/motorcycle_controller.h"

namespace {

struct GameHud {
    GameObject* hud = nullptr;
    Motorcycle_Controller* player = nullptr;
    std::vector<Motorcycle_Controller*> rivals;
};

GameHud buildGameHud() {
    Engine::resetForTests();
    UISystem::resetStatics();
    Instructor::resetStatics();
    MinimapManager::resetStatics();
    mobileHUD_handler::resetStatics();
    RaceManager::resetStatics();
    Motorcycle_Controller::resetStatics();
    Log::setConsoleOutput(false);
    Screen::setSize(1280, 720);
    Engine::addSystem(std::make_unique<HeadlessPlatformSystem>());
    Engine::addSystem(std::make_unique<UISystem>());

    GameObject* root = GameObject::create("UI Root");
    root->setLayer(5);
    root->addComponent<UIRoot>()->manualHeight = 720;
    root->addComponent<UICamera>();
    root->addComponent<Rooter>();

    // The world ticks: a game manager, the player in play, a car layer.
    GameObject* gate = GameObject::create("gate");
    gate->setActive(false);
    GameManager::Instance = gate->addComponent<GameManager>();
    CarMain::Instance = gate->addComponent<CarMain>();
    GameManager::setPlayerInGame(true);

    GameObject* eye = GameObject::create("Main Camera");
    eye->transform()->setPosition({0, 4, -10});
    CamEffects::currentCamera = eye->addComponent<Camera>();

    GameHud out;
    GameObject* car = GameObject::create("player");
    out.player = car->addComponent<Motorcycle_Controller>();
    Engine::runFrame(1.0f / 60.0f);
    out.player->setEnabled(false);
    auto* track = GameObject::create("track")->addComponent<RaceHandler>();
    track->myState = RaceHandler::RaceState::PLAYING;
    track->spawnedCars.emplace_back(out.player);
    RaceManager::currentRace = track;
    RaceManager::lastRace = track;
    RaceManager::isFirstRace = false;
    auto* racer = car->addComponent<Competitor>();
    out.player->competitor = racer;
    for (int k = 1; k <= 5; ++k) {
        GameObject* o = GameObject::create("rival");
        o->transform()->setPosition({-6.0f + 3.0f * k, 0, -8.0f});
        track->spawnedCars.emplace_back(o->addComponent<Motorcycle_Controller>());
        racer->cachedVehicleDistances[static_cast<size_t>(k)] = 80.0f;
        racer->cachedVehicleAngles[static_cast<size_t>(k)] = 0.45f;
        racer->cachedVehicleTransforms[static_cast<size_t>(k)] = o->transform();
    }

    out.hud = hud_layout::buildHud(root);
    // One more button of every kind, all ticking (the template shows only
    // those of the scheme in use, and keeps the pause panel and debug labels off).
    for (int kind = 0; kind <= static_cast<int>(mobileHUD_handler::hudButtons::options); ++kind) {
        GameObject* o = GameObject::create("kind_" + std::to_string(kind), out.hud->transform());
        o->setLayer(5);
        o->addComponent<UILabel>()->setFontSize(20);
        auto* b = o->addComponent<mobileHUD_handler>();
        b->curButton = static_cast<mobileHUD_handler::hudButtons>(kind);
        b->largeButton = kind == 1 || kind == 14;
    }
    out.hud->setActive(true);
    Engine::runFrame(1.0f / 60.0f);
    MinimapManager* map = MinimapManager::Instance.get();
    for (int i = 0; i < 100; ++i) {
        const float a = 0.37f * i, r = 5.0f + 2.0f * i;
        const int id = map->CreateMarker(MinimapManager::MarkerType::ng_tex_4star_fourstar, {r * std::cos(a), 0, r * std::sin(a)});
        map->SetMarkerAlwaysVisible(MinimapManager::MarkerType::ng_tex_4star_fourstar, id, true);
        map->SetMarkerSprite(MinimapManager::MarkerType::ng_tex_4star_fourstar, id, MinimapManager::MarkerSprites::ng_tex_car_other);
    }
    return out;
}

uint64_t geometryBuilt(GameObject* hud) {
    uint64_t n = 0;
    for (UIWidget* w : hud->getComponentsInChildren<UIWidget>(false)) n += w->geometryVersion();
    return n;
}

void BM_GameHudRaceFrame(benchmark::State& state) {
    GameHud game = buildGameHud();
    int frame = 0;
    for (auto _ : state) {
        // The player moves and boosts now and then, so labels, gauge and map change.
        game.player->transform()->setPosition({0, 0, 0.2f * static_cast<float>(++frame % 500)});
        if (frame % 120 == 0) Instructor::flash("BOOST!", false);
        Engine::runFrame(1.0f / 60.0f);
    }
    state.counters["handlers"] = static_cast<double>(mobileHUD_handler::currentList.size());
    state.counters["markers"] = MinimapManager::Instance->markerCount();
    Engine::resetForTests();
}
BENCHMARK(BM_GameHudRaceFrame)->Unit(benchmark::kMicrosecond);

void BM_GameHudStillFrame(benchmark::State& state) {
    GameHud game = buildGameHud();
    // Let every easing (gauge fills, dial) come to rest.
    for (int i = 0; i < 3600; ++i) Engine::runFrame(1.0f / 60.0f);
    const uint64_t before = geometryBuilt(game.hud);
    for (int i = 0; i < 100; ++i) Engine::runFrame(1.0f / 60.0f);
    state.counters["geometry_rebuilt_per_100_frames"] = static_cast<double>(geometryBuilt(game.hud) - before);
    for (auto _ : state) Engine::runFrame(1.0f / 60.0f);
    Engine::resetForTests();
}
BENCHMARK(BM_GameHudStillFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
