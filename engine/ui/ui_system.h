#pragma once
// UISystem: plugs the widget toolkit into the frame loop. Register it after
// the platform system, so it sees this frame's input:
//
//   Engine::addSystem(std::make_unique<HeadlessPlatformSystem>());
//   Engine::addSystem(std::make_unique<UISystem>());
//
// Platform phase: when the screen size changed, every root re-applies its
// anchors; then pointer and touch events are routed to the widgets
// (ui_event_system.h) and the immediate GUI reads the pointer.
// Render phase (as overlay drawers of the render system, after every
// camera): the widget trees, then every enabled component's onGui.
// Headless, the same drawers fill the overlay batch; nothing else differs.

#include <memory>

#include "engine/scene/engine_system.h"
#include "engine/ui/ui_draw_builder.h"

namespace engine {

class GuiBatch;

class UISystem : public EngineSystem {
public:
    UISystem();
    ~UISystem() override;
    const char* name() const override { return "ui"; }
    void platformEvents() override;
    void shutdown() override;

    // What the widget drawer produced in the last render phase.
    const UIDrawStats& lastStats() const { return stats_; }

    // The two overlay passes, also callable directly (tests, tools).
    void drawWidgets(GuiBatch& batch);
    static void drawImmediateGui(GuiBatch& batch);

    // Applies anchors again for every root whose screen size changed.
    static void checkScreenSize();
    // The reset of every class-wide UI state (test fixtures, scene reloads).
    static void resetStatics();

    // Orders among the render system's overlay drawers.
    static constexpr int kWidgetOverlayOrder = 100;
    static constexpr int kGuiOverlayOrder = 200;

private:
    int widgetOverlay_ = 0;
    int guiOverlay_ = 0;
    UIDrawStats stats_;
};

}  // namespace engine
