#pragma once
// One-purpose components that scene objects carry to manage their own
// visibility or life. No code refers to them; scenes place them.

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"

// Keeps an object on: it cannot stay hidden for longer than one physics step.
class KeepObjectAwake : public engine::ComponentOf<KeepObjectAwake> {
public:
    engine::Handle<engine::GameObject> targetObject;

    void fixedUpdate() override;
};

// Removes the widget panel on its own object on the 25th physics step, so a
// panel shown for the first frames of a scene goes away by itself.
class DestroyPanel : public engine::ComponentOf<DestroyPanel> {
public:
    int fc = 0;

    void fixedUpdate() override;
};

// Objects that exist only while a scene is edited.
class EditorOnly : public engine::ComponentOf<EditorOnly> {
public:
    void start() override;
};

// Objects that exist only in the desktop editor on Windows: never in this game.
class EditorPlayOnly : public engine::ComponentOf<EditorPlayOnly> {
public:
    void start() override;
};

// Switches on the renderer of an object hidden while editing.
class UnHideDuringPlay : public engine::ComponentOf<UnHideDuringPlay> {
public:
    void awake() override;
};
