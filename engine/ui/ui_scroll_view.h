#pragma once
// UIScrollView: scrolls the contents of a clipping panel (on the same
// object) by moving the panel and shifting its clip offset the other way, so
// the clip region stays where it is on screen while the content slides.
// Drags reach it from colliders in its tree that carry a UIDragScrollView.
// When a drag ends, onDragFinished runs (a UICenterOnChild recentres then).

#include <vector>

#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/scene/component.h"
#include "engine/ui/ui_event_delegate.h"

namespace engine {

class UIPanel;

enum class UIScrollMovement { Horizontal, Vertical, Unrestricted };

class UIScrollView : public ComponentOf<UIScrollView> {
public:
    UIScrollMovement movement = UIScrollMovement::Horizontal;
    std::vector<UIEventDelegate> onDragFinished;

    UIPanel* panel() const;
    // Moves the content by a delta in the panel's parent space (virtual pixels).
    void moveRelative(Vector3 delta);
    // A drag of the pointer, virtual pixels; restricted to the movement axis.
    void drag(Vector2 delta);
    void press(bool pressed);
    bool isDragging() const { return dragging_; }

private:
    bool dragging_ = false;
};

// On a collider inside a scroll view: its presses and drags move the view.
class UIDragScrollView : public ComponentOf<UIDragScrollView> {
public:
    UIDragScrollView();

private:
    void handlePress(const MessageArg& arg);
    void handleDrag(const MessageArg& arg);
};

}  // namespace engine
