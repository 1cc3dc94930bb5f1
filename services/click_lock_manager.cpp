/*
 * Keeps a stack of locks and makes one shared panel show the newest. Showing pushes a lock and
 * paints the panel directly; removals go through showTopAfterPop, which repaints from the lock
 * left on top or hides the panel. update() ages the skippable locks, and focus or pause changes
 * set those ages back to zero.
 */
#include "services/click_lock_manager.h"

#include "engine/core/log.h"
#include "engine/scene/time.h"

engine::Handle<ClickLockManager> ClickLockManager::Instance;

int ClickLockManager::ShowClickLock(const std::string& message, bool showSkipAfterTime, bool closeAllPrevious,
                                    bool instantlyShowSkip, bool silentSkip, bool opaqueBackground) {
    if (closeAllPrevious) activeClickLocks_.clear();
    activeClickLocks_.emplace_back(message, showSkipAfterTime, silentSkip);
    // Counting starts from 0, so the first token is 1 and a caller can keep 0 for "no lock".
    activeClickLocks_.back().token = ++lastToken_;
    if (centerText) centerText->setText(message);
    if (background) background->setAlpha(opaqueBackground ? 1.0f : 0.8f);
    // A new lock hides an overlay an older one had earned.
    setOverlay(instantlyShowSkip);
    if (container)
        container->setActive(true);
    else
        engine::Log::warning("ClickLockManager: no lock panel in the scene");
    isVisible_ = true;
    return lastToken_;
}

void ClickLockManager::HideClickLock() {
    if (!activeClickLocks_.empty()) activeClickLocks_.pop_back();
    showTopAfterPop();
}

void ClickLockManager::HideClickLock(int token) {
    for (auto it = activeClickLocks_.begin(); it != activeClickLocks_.end(); ++it) {
        if (it->token != token) continue;
        // erase invalidates the iterator, so the loop must end here. A token already gone falls
        // through and leaves the panel as it is.
        activeClickLocks_.erase(it);
        showTopAfterPop();
        return;
    }
}

void ClickLockManager::SkipClickLock() {
    // A silent top lock swallows the press; locks beneath it stay out of reach until its own flow
    // removes it.
    if (activeClickLocks_.empty() || activeClickLocks_.back().silentSkip) return;
    HideClickLock();
}

// A lock at 19 s drops to 0 and needs the full 20 s again.
void ClickLockManager::ResetTimer() {
    for (ActiveClickLockStorage& lock : activeClickLocks_) lock.visibleTime = 0.0f;
    setOverlay(false);
}

void ClickLockManager::setActiveClickLockCount(int count) {
    if (count > activeClickLockCount()) {
        engine::Log::warning("ClickLockManager: " + std::to_string(count) + " locks asked for, " +
                             std::to_string(activeClickLockCount()) + " held; the count is unchanged");
        return;
    }
    while (activeClickLockCount() > (count < 0 ? 0 : count)) HideClickLock();
}

void ClickLockManager::showTopAfterPop() {
    if (activeClickLocks_.empty()) {
        setOverlay(false);
        if (container) container->setActive(false);
        isVisible_ = false;
        return;
    }
    const ActiveClickLockStorage& top = activeClickLocks_.back();
    // The lock now on top speaks for itself: the player is waiting for its flow.
    if (centerText) centerText->setText(top.centerTextString);
    setOverlay(top.showSkipAfterTime && top.visibleTime >= kSkipAfterSeconds);
}

void ClickLockManager::setOverlay(bool shown) {
    // Asked every frame once a lock's skip is due: switch only on a change.
    if (skipOverlay && skipOverlay->activeSelf() != shown) skipOverlay->setActive(shown);
}

void ClickLockManager::update() {
    // Time stands still while the panel is hidden, the focus is lost or the game is paused.
    if (!isVisible_ || !appInFocus_ || appIsPaused_) return;
    // Real time: the lock is what the player waits on, paused game or not.
    const float dt = engine::Time::unscaledDeltaTime();
    for (ActiveClickLockStorage& lock : activeClickLocks_) {
        if (!lock.showSkipAfterTime) continue;
        lock.visibleTime += dt;
        if (lock.visibleTime >= kSkipAfterSeconds) setOverlay(true);
    }
}

void ClickLockManager::onApplicationFocus(bool hasFocus) {
    appInFocus_ = hasFocus;
    ResetTimer();
}

void ClickLockManager::onApplicationPause(bool paused) {
    appIsPaused_ = paused;
    ResetTimer();
}
