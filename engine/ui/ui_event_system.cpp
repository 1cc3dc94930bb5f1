/*
 * Turns the frame's touches and mouse position into onPress, onDrag, onRelease, onClick and
 * onHover messages. process passes touches through pressBegan, pressMoved and pressEnded, which
 * share one record per finger id, then ends touches that are no longer reported, and updates hover
 * last. raycast chooses the object when a press begins; that object then gets the finger's
 * messages wherever the finger goes. The static State holds these records between frames, and send
 * fills in the sender, position and touch id that handlers can query.
 */
#include "engine/ui/ui_event_system.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "engine/platform/input.h"
#include "engine/ui/ui_box_collider.h"
#include "engine/ui/ui_panel.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_widget.h"

namespace engine {

namespace {

struct TouchState {
    Handle<GameObject> pressed;
    Vector2 start;
    Vector2 last;
    bool dragged = false;
};

struct State {
    std::map<int, TouchState> touches;
    Handle<GameObject> hovered;
    Handle<GameObject> sender;
    Vector2 position;
    int touchId = -1;
    float dragThreshold = 20.0f;
    Vector2 lastMouse{-1.0f, -1.0f};
};

State& state() {
    static State s;
    return s;
}

void send(GameObject* target, const char* message, const MessageArg& arg, Vector2 pos, int touchId) {
    if (!target || !target->activeInHierarchy()) return;
    State& s = state();
    // A handler may set off another send before it returns, so the outer message's values are
    // saved and put back afterwards, not just cleared.
    Handle<GameObject> previous = s.sender;
    Vector2 previousPos = s.position;
    int previousId = s.touchId;
    s.sender = target;
    s.position = pos;
    s.touchId = touchId;
    target->sendMessage(message, arg, SendMessageOptions::DontRequireReceiver);
    s.sender = previous;
    s.position = previousPos;
    s.touchId = previousId;
}

// Inside every clipping panel above the collider.
bool insideClipping(const UIBoxCollider& c, Vector3 world) {
    for (Transform* t = c.transform(); t; t = t->parent()) {
        UIPanel* p = t->gameObject()->getComponent<UIPanel>();
        if (!p || !p->hasClipping() || !p->enabled()) continue;
        Vector3 local = t->inverseTransformPoint(world);
        Vector4 r = p->finalClipRegion();
        // The region holds its centre in x, y and its size in z, w: centre 10 and width 100 admit
        // local x from -40 to 60, edges included.
        if (local.x < r.x - r.z * 0.5f || local.x > r.x + r.z * 0.5f || local.y < r.y - r.w * 0.5f ||
            local.y > r.y + r.w * 0.5f)
            return false;
    }
    return true;
}

Vector2 toVirtual(Vector2 screenDelta) {
    UIRoot* root = UIRoot::first();
    return root ? screenDelta * root->pixelSizeAdjustment() : screenDelta;
}

void pressBegan(int id, Vector2 pos) {
    State& s = state();
    TouchState t;
    t.pressed = UIEventSystem::raycast(pos);
    t.start = t.last = pos;
    // Stored even when nothing was hit, so process sees the finger as known and does not press a
    // button it later slides onto.
    s.touches[id] = t;
    if (GameObject* go = t.pressed.get()) send(go, "onPress", true, pos, id);
}

void pressMoved(int id, Vector2 pos) {
    State& s = state();
    auto it = s.touches.find(id);
    if (it == s.touches.end()) return;
    TouchState& t = it->second;
    Vector2 delta = pos - t.last;
    t.last = pos;
    // Measured from the start in screen pixels and never unset during the press: with a threshold
    // of 20, two moves of 12 in one direction make 24 and mark a drag, and moving back does not
    // undo it. onDrag itself does not wait for the threshold.
    if ((pos - t.start).magnitude() > s.dragThreshold) t.dragged = true;
    if (delta.sqrMagnitude() > 0.0f)
        if (GameObject* go = t.pressed.get()) send(go, "onDrag", toVirtual(delta), pos, id);
}

void pressEnded(int id, Vector2 pos, bool canceled) {
    State& s = state();
    auto it = s.touches.find(id);
    if (it == s.touches.end()) return;
    // Copied out and erased before the messages, so the data outlives the map entry and handlers
    // no longer find this finger's press through pressedObject.
    TouchState t = it->second;
    s.touches.erase(it);
    GameObject* go = t.pressed.get();
    if (!go) return;
    send(go, "onPress", false, pos, id);
    // The onPress handler may have destroyed the object, which would leave go dangling; the handle
    // is checked again before each further message.
    if (!t.pressed) return;
    send(go, "onRelease", MessageArg(), pos, id);
    if (!canceled && !t.dragged && t.pressed && UIEventSystem::raycast(pos) == go) send(go, "onClick", MessageArg(), pos, id);
}

}  // namespace

GameObject* UIEventSystem::raycast(Vector2 screen) {
    GameObject* best = nullptr;
    std::tuple<int, int, int> bestKey{};
    // Copy: nothing here may change the list, but keep iteration safe anyway.
    std::vector<UIBoxCollider*> colliders = UIBoxCollider::list();
    for (UIBoxCollider* c : colliders) {
        if (!c->isActiveAndEnabled()) continue;
        UIRoot* root = c->gameObject()->getComponentInParent<UIRoot>();
        if (!root) continue;
        Vector2 rp = root->screenToRoot(screen);
        Vector3 world = root->rootToWorld({rp.x, rp.y, 0.0f});
        if (!c->containsWorldPoint(world) || !insideClipping(*c, world)) continue;
        UIPanel* panel = c->gameObject()->getComponentInParent<UIPanel>();
        UIWidget* widget = c->gameObject()->getComponent<UIWidget>();
        // Tuples compare from left to right, so panel depth outranks the rest: (1, 0, 3) beats (0,
        // 9, 9). A missing panel or widget counts as depth 0.
        std::tuple<int, int, int> key{panel ? panel->depth() : 0, widget ? widget->depth() : 0, c->enableOrder()};
        if (!best || key > bestKey) {
            best = c->gameObject();
            bestKey = key;
        }
    }
    return best;
}

void UIEventSystem::process() {
    State& s = state();
    const std::vector<Touch> touches = Input::touches();  // copy: handlers may inject input
    for (const Touch& t : touches) {
        switch (t.phase) {
            case TouchPhase::Began:
                pressBegan(t.fingerId, t.position);
                break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                // A finger first seen in mid-move has no record yet, so its press starts here.
                if (!s.touches.count(t.fingerId)) pressBegan(t.fingerId, t.position);
                pressMoved(t.fingerId, t.position);
                break;
            case TouchPhase::Ended:
                // Pressed and let go within one frame: both halves now.
                if (!s.touches.count(t.fingerId)) pressBegan(t.fingerId, t.position);
                pressEnded(t.fingerId, t.position, false);
                break;
            case TouchPhase::Canceled:
                pressEnded(t.fingerId, t.position, true);
                break;
        }
    }
    // Touches that vanished without an end (focus lost) are let go.
    for (auto it = s.touches.begin(); it != s.touches.end();) {
        int id = it->first;
        bool present = std::any_of(touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == id; });
        // Advance first: pressEnded erases this finger's entry, which would invalidate an iterator
        // still pointing at it. Other map iterators stay valid.
        ++it;
        if (!present) pressEnded(id, s.touches[id].last, true);
    }

    // Hover follows the mouse whenever nothing is held down (a release this
    // frame included, so a button let go under the mouse shows hover at once).
    bool held = std::any_of(touches.begin(), touches.end(), [](const Touch& t) {
        return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
    });
    // While a finger is down the hovered object stays as it was, so dragging across other widgets
    // sends them no onHover.
    if (held) return;
    Vector3 m = Input::mousePosition();
    Vector2 mouse{m.x, m.y};
    GameObject* over = raycast(mouse);
    GameObject* old = s.hovered.get();
    // Messages go out only on a change, the old object first. hovered is switched between the two,
    // so hoveredObject still gives the old object in its handler and the new one in the other.
    if (over != old) {
        if (old) send(old, "onHover", false, mouse, -1);
        s.hovered = over;
        if (over) send(over, "onHover", true, mouse, -1);
    }
    s.lastMouse = mouse;
}

GameObject* UIEventSystem::hoveredObject() { return state().hovered.get(); }

GameObject* UIEventSystem::pressedObject() {
    auto& t = state().touches;
    // The map is ordered by finger id, so this is the object under the lowest id held, and null
    // when that finger hit nothing.
    return t.empty() ? nullptr : t.begin()->second.pressed.get();
}

GameObject* UIEventSystem::currentSender() { return state().sender.get(); }
Vector2 UIEventSystem::currentPosition() { return state().position; }
int UIEventSystem::currentTouchId() { return state().touchId; }
float UIEventSystem::dragThreshold() { return state().dragThreshold; }
// Negative values become 0, at which any distance from the start counts as a drag and prevents the
// click.
void UIEventSystem::setDragThreshold(float pixels) { state().dragThreshold = std::max(0.0f, pixels); }
void UIEventSystem::resetStatics() { state() = State(); }

}  // namespace engine
