/*
 * Connects the widgets and the immediate GUI to the frame: input and layout in platformEvents,
 * drawing through two overlay callbacks registered on construction. The overlay order puts the
 * immediate GUI after the widgets.
 */
#include "engine/ui/ui_system.h"

#include "engine/platform/screen.h"
#include "engine/render/render_system.h"
#include "engine/scene/frame_loop.h"
#include "engine/ui/gui.h"
#include "engine/ui/ui_box_collider.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_camera.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_font.h"
#include "engine/ui/ui_panel.h"
#include "engine/ui/ui_progress_bar.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_tweener.h"
#include "engine/ui/ui_widget.h"

namespace engine {

UISystem::UISystem() {
    // The callback captures this, so it has to be removed before the object is destroyed.
    widgetOverlay_ = RenderSystem::addOverlay([this](GuiBatch& b) { drawWidgets(b); }, kWidgetOverlayOrder);
    guiOverlay_ = RenderSystem::addOverlay([](GuiBatch& b) { drawImmediateGui(b); }, kGuiOverlayOrder);
}

UISystem::~UISystem() {
    RenderSystem::removeOverlay(widgetOverlay_);
    RenderSystem::removeOverlay(guiOverlay_);
}

void UISystem::shutdown() {
    RenderSystem::removeOverlay(widgetOverlay_);
    RenderSystem::removeOverlay(guiOverlay_);
    // Zeroed so the destructor, which removes both overlays again, does not pass ids that were
    // already given up.
    widgetOverlay_ = guiOverlay_ = 0;
}

void UISystem::checkScreenSize() {
    const int w = Screen::width(), h = Screen::height();
    // A copy, so a root enabled or disabled while anchors are applied cannot invalidate the loop.
    std::vector<UIRoot*> roots = UIRoot::list();
    for (UIRoot* r : roots)
        if (r->appliedWidth != w || r->appliedHeight != h) r->updateAllAnchors();
}

void UISystem::platformEvents() {
    // Comes first so that pointer events meet widgets already laid out for the new screen size.
    checkScreenSize();
    UIEventSystem::process();
    Gui::updateInput();
}

void UISystem::drawWidgets(GuiBatch& batch) { stats_ = UIDrawBuilder::build(batch); }

void UISystem::drawImmediateGui(GuiBatch& batch) {
    Gui::beginFrame(&batch);
    Engine::runGuiCallbacks();
    Gui::endFrame();
}

void UISystem::resetStatics() {
    UIRoot::resetStatics();
    UIPanel::resetStatics();
    UIWidget::resetStatics();
    UIBoxCollider::resetStatics();
    UIButton::resetStatics();
    UIProgressBar::resetStatics();
    UICamera::resetStatics();
    UITweener::resetStatics();
    UIEventSystem::resetStatics();
    Gui::resetStatics();
}

}  // namespace engine
