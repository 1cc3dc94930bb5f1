// The in-game HUD's widget cost per frame: 300 widgets under one root on a
// 1920 x 1080 screen (40 labels whose text changes every frame, as the race
// HUD's timers, counters and flash lines do, 60 static labels, 200 sprites of
// assorted types, a quarter of everything anchored to the screen edges),
// laid out and turned into overlay draw data. A second case adds a screen
// resize every frame (every anchor re-applied), the worst case.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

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

}  // namespace
