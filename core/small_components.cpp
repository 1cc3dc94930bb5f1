#include "core/small_components.h"

void KeepObjectAwake::fixedUpdate() {
    if (targetObject && !targetObject->activeSelf()) targetObject->setActive(true);
}

void DestroyPanel::fixedUpdate() {
    if (fc++ != 24) return;
    // The panel component itself lands with the widget toolkit.
    engine::Object::destroyImmediate(this);
}

void EditorOnly::start() { engine::Object::destroyImmediate(gameObject()); }

void EditorPlayOnly::start() { engine::Object::destroyImmediate(gameObject()); }

void UnHideDuringPlay::awake() {}
