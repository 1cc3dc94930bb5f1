/*
 * Logs each toast and forwards show and hide to two replaceable callbacks kept in file-level
 * variables.
 */
#include "engine/services/toasts.h"

#include "engine/core/log.h"

namespace engine {
namespace {
Toasts::Presenter g_presenter;
std::function<void()> g_hider;
}  // namespace

void Toasts::show(std::string_view text, float seconds) {
    Log::log("Toast: " + std::string(text));
    // With no presenter set, the toast is only logged.
    if (g_presenter) g_presenter(std::string(text), seconds);
}

void Toasts::setPresenter(Presenter presenter) { g_presenter = std::move(presenter); }

void Toasts::hide() {
    if (g_hider) g_hider();
}

void Toasts::setHider(std::function<void()> hider) { g_hider = std::move(hider); }

void Toasts::resetStatics() {
    g_presenter = nullptr;
    g_hider = nullptr;
}

}  // namespace engine
