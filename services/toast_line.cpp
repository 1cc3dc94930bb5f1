/*
 * Presents engine toasts on the strip: onEnable registers callbacks that reach the current line
 * through g_presenter, show sets a deadline, and update hides the strip once it passes.
 */
#include "services/toast_line.h"

#include "engine/scene/time.h"
#include "engine/services/toasts.h"

namespace {
// The line that presents toasts now; a second line (a reloaded UI) takes over.
engine::Handle<ToastLine> g_presenter;
}  // namespace

void ToastLine::onEnable() {
    g_presenter = this;
    engine::Toasts::setPresenter([](const std::string& message, float seconds) {
        if (g_presenter) g_presenter->show(message, seconds);
    });
    engine::Toasts::setHider([] {
        if (g_presenter) g_presenter->hide();
    });
    if (!showing_ && strip) strip->setActive(false);
}

void ToastLine::show(const std::string& message, float seconds) {
    message_ = message;
    showing_ = true;
    // A newer toast restarts the time: 3.5 s shown at 12.0 ends at 15.5, whatever was up before.
    hideAt_ = engine::Time::unscaledTime() + seconds;
    if (text) text->setText(message);
    if (strip) strip->setActive(true);
}

void ToastLine::hide() {
    showing_ = false;
    if (strip) strip->setActive(false);
}

void ToastLine::update() {
    if (showing_ && engine::Time::unscaledTime() >= hideAt_) hide();
}

void ToastLine::onDestroy() {
    // An older line destroyed after a takeover must leave the newer line's callbacks in place.
    if (g_presenter.get() != this) return;
    g_presenter.reset();
    engine::Toasts::setPresenter(nullptr);
    engine::Toasts::setHider(nullptr);
}
