#pragma once
// ToastLine: the game's toast line, a strip near the bottom of the screen on
// the kept UI root that shows engine::Toasts messages above every panel for
// their time (3.5 s by default) of real time, so it also clears while the
// game is frozen under a dialog. A newer toast replaces the one shown. It
// takes no pointer input: whatever lies under it stays pressable.

#include <string>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"
#include "engine/ui/ui_label.h"

class ToastLine : public engine::ComponentOf<ToastLine> {
public:
    // Scene data: the strip shown while a toast is up, and its text.
    engine::Handle<engine::GameObject> strip;
    engine::Handle<engine::UILabel> text;

    void show(const std::string& message, float seconds);
    void hide();
    bool showing() const { return showing_; }
    const std::string& message() const { return message_; }

    void onEnable() override;
    void update() override;
    void onDestroy() override;

private:
    bool showing_ = false;
    float hideAt_ = 0.0f;
    std::string message_;
};
