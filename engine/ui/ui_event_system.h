#pragma once
// Pointer and touch routing for the widget trees. Once per frame (the UI
// system's platform phase, after input is read) every touch, and the mouse
// as touch 0, is hit-tested against the enabled UIBoxColliders: the one in
// front wins, by panel depth, then widget depth, then the later enabled. A
// collider outside its clipping panel's region is not hit.
//
// Events are named messages to every component of the collider's object
// (no receiver required):
//   "onPress"   bool     true when pressed, false when let go
//   "onRelease"          after onPress(false)
//   "onClick"            let go over the object it was pressed on, without
//                        having been dragged further than dragThreshold
//   "onHover"   bool     the mouse came over (true) or left (false); only
//                        while no touch is down
//   "onDrag"    Vector2  pointer movement since the last frame, virtual pixels
// The object the event is about is currentSender() while it is delivered.

#include "engine/math/vector2.h"
#include "engine/scene/game_object.h"

namespace engine {

class UIEventSystem {
public:
    static void process();

    // The collider object in front at a screen point (pixels, y up), or null.
    static GameObject* raycast(Vector2 screenPixels);
    static GameObject* hoveredObject();
    // The object the first touch pressed, or null.
    static GameObject* pressedObject();
    // While an event is delivered: its object, the pointer (screen pixels, y up) and touch id.
    static GameObject* currentSender();
    static Vector2 currentPosition();
    static int currentTouchId();

    // Movement (screen pixels) after which a press no longer clicks.
    static float dragThreshold();
    static void setDragThreshold(float pixels);

    static void resetStatics();
};

}  // namespace engine
