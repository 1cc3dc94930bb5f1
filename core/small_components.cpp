#include "core/small_components.h"

#include "engine/render/renderer.h"
#include "engine/ui/ui_panel.h"

void KeepObjectAwake::fixedUpdate() {
    if (targetObject && !targetObject->activeSelf()) targetObject->setActive(true);
}

void DestroyPanel::fixedUpdate() {
    // Counted in physics steps, so a frozen world keeps the panel until 25 steps have run.
    if (fc++ != 24) return;
    if (auto* panel = getComponent<engine::UIPanel>()) engine::Object::destroyImmediate(panel);
    engine::Object::destroyImmediate(this);
}

void EditorOnly::start() { engine::Object::destroyImmediate(gameObject()); }

// This game never runs inside a desktop editor, so the object always goes.
void EditorPlayOnly::start() { engine::Object::destroyImmediate(gameObject()); }

void UnHideDuringPlay::awake() {
    if (auto* renderer = getComponent<engine::Renderer>()) renderer->setEnabled(true);
}
