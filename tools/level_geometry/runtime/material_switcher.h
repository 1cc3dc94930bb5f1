#pragma once
// Per-camera dressing: a MaterialSwitcher on a camera draws every registered
// MaterialSwitch renderer with its cheaper material for that camera only; a
// Foggy camera draws with fog whatever the scene's fog setting; a KSwitch
// marker removes its object while the class-wide switch is set. Whatever a
// camera's pre-render step changes, its post-render step puts back, and so
// do disabling and destroying the component in between, so no other camera
// ever sees the change.

#include <vector>

#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class MaterialSwitch : public engine::ComponentOf<MaterialSwitch> {
public:
    // Drawn instead of the renderer's material by switcher cameras.
    engine::MaterialPtr lowMaterial;

    // The renderer's shared material becomes lowMaterial (the one it replaces is kept).
    void goLow();
    // Puts back the material goLow replaced; nothing when not switched.
    void goHigh();
    bool isLow() const { return low_; }
    // The renderer's shared material when the switch was created.
    const engine::MaterialPtr& defaultMaterial() const { return defaultMaterial_; }

    void awake() override;
    void onDestroy() override { goHigh(); }

private:
    engine::Handle<engine::Renderer> renderer_;
    engine::MaterialPtr defaultMaterial_;
    engine::MaterialPtr replaced_;
    bool low_ = false;
    bool logged_ = false;
};

class MaterialSwitcher : public engine::ComponentOf<MaterialSwitcher> {
public:
    // The switcher that started last.
    static engine::Handle<MaterialSwitcher> self;
    // Every switch created in the run; entries of unloaded scenes stay and are skipped.
    static std::vector<engine::Handle<MaterialSwitch>> switchList;
    // Appends the switch unless it is already listed.
    static void AddSwitch(MaterialSwitch* inSwitch);

    // Off by default; the minimap button flips it.
    bool switcherEnabled = false;

    void start() override { self = this; }
    void onPreRender() override;
    void onPostRender() override { restore(); }
    void onDisable() override { restore(); }
    void onDestroy() override { restore(); }

    static void resetStatics() {
        self.reset();
        switchList.clear();
    }

private:
    void restore();
    bool switched_ = false;
};

class Foggy : public engine::ComponentOf<Foggy> {
public:
    void onPreRender() override;
    void onPostRender() override { restore(); }
    void onDisable() override { restore(); }
    void onDestroy() override { restore(); }

private:
    void restore();
    bool enableFog_ = true;
    bool previousFogState_ = false;
    bool forced_ = false;
};

class KSwitch : public engine::ComponentOf<KSwitch> {
public:
    // While set, every marked object is destroyed; nothing in the game sets it.
    static bool doSwich;
    void update() override;
    static void resetStatics() { doSwich = false; }
};
