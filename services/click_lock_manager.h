#pragma once
// ClickLockManager: a full-screen panel over everything but the advert,
// while the game waits for an outside flow (the store's review), so that no
// other widget can be touched. Locks stack, newest on top. A lock may allow
// a skip: once it has been on screen for 20 s of real time with the game in
// the foreground, a skip overlay appears whose button (ClickLockBtnHandler)
// pops the top lock. Every focus or pause change starts the 20 s again.
//
// ShowClickLock returns a token; HideClickLock(token) removes exactly that
// lock, so a flow that ends late never pops a lock somebody else pushed.
// Per frame, while shown: one pass over the stack.

#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_widget.h"

struct ActiveClickLockStorage {
    ActiveClickLockStorage(std::string text, bool allowShowSkipAfterTime, bool doSilentSkip)
        : centerTextString(std::move(text)), showSkipAfterTime(allowShowSkipAfterTime), silentSkip(doSilentSkip) {}

    std::string centerTextString;
    bool showSkipAfterTime = false;
    bool silentSkip = false;
    // Seconds of foreground real time on screen.
    float visibleTime = 0.0f;
    int token = 0;
};

class ClickLockManager : public engine::ComponentOf<ClickLockManager> {
public:
    // Real seconds before a skippable lock offers its skip.
    static constexpr float kSkipAfterSeconds = 20.0f;

    static engine::Handle<ClickLockManager> Instance;

    // Scene data.
    engine::Handle<engine::GameObject> container;
    engine::Handle<engine::UILabel> centerText;
    engine::Handle<engine::GameObject> skipOverlay;
    engine::Handle<engine::UIWidget> background;

    // Pushes a lock; the token names it for HideClickLock(token).
    int ShowClickLock(const std::string& message, bool showSkipAfterTime = true, bool closeAllPrevious = false,
                      bool instantlyShowSkip = false, bool silentSkip = false, bool opaqueBackground = false);
    // Pops the top lock.
    void HideClickLock();
    // Removes the lock the token names, wherever it is; nothing when it is gone.
    void HideClickLock(int token);
    // The skip button: pops the top lock unless it is silent.
    void SkipClickLock();
    void ResetTimer();

    const std::vector<ActiveClickLockStorage>& activeClickLocks() const { return activeClickLocks_; }
    // Always the stack's length. Writing a smaller number pops down to it; a
    // larger one cannot be honoured (there are no such locks) and is refused.
    int activeClickLockCount() const { return int(activeClickLocks_.size()); }
    void setActiveClickLockCount(int count);
    bool isVisible() const { return isVisible_; }

    void awake() override {
        if (!Instance) Instance = this;
    }
    void update() override;
    void onApplicationFocus(bool hasFocus) override;
    void onApplicationPause(bool paused) override;

    static void resetStatics() { Instance.reset(); }

private:
    // The panel after the stack changed: hidden when empty, else the top's
    // message and the overlay as the locks have earned it.
    void showTopAfterPop();
    void setOverlay(bool shown);

    std::vector<ActiveClickLockStorage> activeClickLocks_;
    int lastToken_ = 0;
    bool isVisible_ = false;
    bool appInFocus_ = true;
    bool appIsPaused_ = false;
};
