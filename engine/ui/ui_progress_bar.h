#pragma once
// UIProgressBar: shows a value 0..1 with its foreground widget. A filled
// sprite foreground gets the value as its fill amount; any other foreground
// is cropped to the value through its draw region, along `fillDirection`.
// `numberOfSteps` above 1 snaps the value to that many steps. onChange runs
// when the value changes, with UIProgressBar::current() set.
//
// UISlider adds input: a press or drag on the slider's collider sets the
// value from where the pointer is over the background (or foreground) widget.

#include <vector>

#include "engine/math/color.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/ui/ui_event_delegate.h"

namespace engine {

class UIWidget;

enum class UIProgressFill { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class UIProgressBar : public ComponentOf<UIProgressBar> {
public:
    Handle<UIWidget> foregroundWidget;
    Handle<UIWidget> backgroundWidget;
    // Placed at the value's position along the bar when set.
    Handle<GameObject> thumb;
    UIProgressFill fillDirection = UIProgressFill::LeftToRight;
    int numberOfSteps = 0;
    std::vector<UIEventDelegate> onChange;

    float value() const { return value_; }
    // Clamped to 0..1 (and snapped to the steps); runs onChange when it changes.
    void setValue(float v);
    // The foreground's colour.
    Color foregroundColor() const;
    void setForegroundColor(Color c);

    // Re-applies the value to the widgets.
    void forceUpdate();

    static UIProgressBar* current();
    static void resetStatics();

    void start() override;

protected:
    float value_ = 1.0f;
};

class UISlider : public ComponentOf<UISlider, UIProgressBar> {
public:
    UISlider();

    // The value at a screen point (pixels, y up), along the bar.
    float valueAtScreenPoint(Vector2 screen) const;

private:
    void handlePress(const MessageArg& arg);
    void handleDrag(const MessageArg& arg);
};

}  // namespace engine
