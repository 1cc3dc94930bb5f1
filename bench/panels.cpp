// What modal panels cost per frame: the first scene's kind of screen (a HUD
// panel of 30 buttons) with none, one (the quit dialog) or two (the quit and
// return dialogs) modal panels up, the pointer moving every frame so the UI
// event system hit-tests every collider each frame. An open modal panel adds
// one collider and one anchor update of its screen-wide catcher.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/modal_panel.h"
#include "engine/core/log.h"
#include "engine/platform/input.h"
#include "engine/platform/platform_system.h"
#include "engine/platform/screen.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_panel.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_texture.h"

using namespace engine;

namespace {

UITexture* rect(GameObject* parent, const std::string& name, float w, float h, float x, float y, int depth) {
    GameObject* go = GameObject::create(name, parent->transform());
    go->transform()->setLocalPosition({x, y, 0});
    auto* t = go->addComponent<UITexture>();
    t->setDimensions(w, h);
    t->setDepth(depth);
    return t;
}

GameObject* dialog(GameObject* root, const char* name, int depth) {
    GameObject* p = GameObject::create(name, root->transform());
    ModalPanel::install(p, depth);
    rect(p, "box", 760, 360, 0, 0, 1);
    for (int i = 0; i < 3; ++i)
        rect(p, "btn", 220, 64, -250.0f + 250.0f * float(i), -80, 2)->gameObject()->addComponent<UIButton>();
    return p;
}

void BM_PointerFrameWithModalPanels(benchmark::State& state) {
    Engine::resetForTests();
    UISystem::resetStatics();
    Input::resetStatics();
    Log::setConsoleOutput(false);
    Screen::setSize(1280, 720);
    Engine::addSystem(std::make_unique<HeadlessPlatformSystem>());
    Engine::addSystem(std::make_unique<UISystem>());
    GameObject* rootGo = GameObject::create("UI Root");
    rootGo->addComponent<UIRoot>()->manualHeight = 720;

    GameObject* hud = GameObject::create("hud", rootGo->transform());
    hud->addComponent<UIPanel>()->setDepth(PanelDepth::hud);
    for (int i = 0; i < 30; ++i)
        rect(hud, "hud_btn", 80, 80, -600.0f + 40.0f * float(i), -300.0f + 20.0f * float(i), 1)
            ->gameObject()
            ->addComponent<UIButton>();
    GameObject* returnDialog = dialog(rootGo, "return", PanelDepth::returnDialog);
    GameObject* quitDialog = dialog(rootGo, "quit", PanelDepth::quitDialog);
    const int open = static_cast<int>(state.range(0));
    quitDialog->setActive(open >= 1);
    returnDialog->setActive(open >= 2);
    Engine::runFrame(1.0f / 60.0f);

    int frame = 0;
    for (auto _ : state) {
        ++frame;
        Input::injectMousePosition({float(frame % 1280), float((frame * 7) % 720)});
        Engine::runFrame(1.0f / 60.0f);
    }
    state.counters["modal_open"] = open;
    Engine::resetForTests();
}
BENCHMARK(BM_PointerFrameWithModalPanels)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
