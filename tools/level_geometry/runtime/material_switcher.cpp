/*
 * Swaps materials and fog just before a camera draws and puts them back afterwards. Switches
 * register themselves on waking; an enabled switcher walks the shared list, and each switch
 * remembers what it replaced. Flags record whether a change is in force, so the restore calls from
 * post-render, disable and destroy can overlap without harm.
 */
#include "tools/level_geometry/runtime/material_switcher.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/render/render_settings.h"
#include "engine/scene/game_object.h"

engine::Handle<MaterialSwitcher> MaterialSwitcher::self;
std::vector<engine::Handle<MaterialSwitch>> MaterialSwitcher::switchList;
bool KSwitch::doSwich = false;

void MaterialSwitch::awake() {
    if (auto* renderer = getComponent<engine::Renderer>()) {
        renderer_ = renderer;
        defaultMaterial_ = renderer->sharedMaterial();
    }
    MaterialSwitcher::AddSwitch(this);
}

void MaterialSwitch::goLow() {
    engine::Renderer* renderer = renderer_.get();
    if (!renderer || !lowMaterial) {
        if (!logged_)
            engine::Log::warning("MaterialSwitch on " + gameObject()->name() +
                                 (renderer ? " has no low material" : " has no renderer") + "; skipped");
        logged_ = true;
        return;
    }
    // A second goLow would otherwise store lowMaterial as the replaced one, and goHigh could no
    // longer bring back the original.
    if (low_) return;
    // Read at swap time, not taken from defaultMaterial_, so a material assigned during play
    // survives the swap.
    replaced_ = renderer->sharedMaterial();
    renderer->setSharedMaterial(lowMaterial);
    low_ = true;
}

void MaterialSwitch::goHigh() {
    if (!low_) return;
    low_ = false;
    if (engine::Renderer* renderer = renderer_.get()) renderer->setSharedMaterial(replaced_);
    replaced_.reset();
}

void MaterialSwitcher::AddSwitch(MaterialSwitch* inSwitch) {
    if (!inSwitch) return;
    if (std::any_of(switchList.begin(), switchList.end(), [&](const auto& h) { return h.get() == inSwitch; })) return;
    switchList.emplace_back(inSwitch);
}

void MaterialSwitcher::onPreRender() {
    if (!switcherEnabled) return;
    for (const auto& handle : switchList)
        if (MaterialSwitch* s = handle.get()) s->goLow();
    // restore tests this rather than switcherEnabled, so turning the switcher off after the swap
    // still puts the materials back.
    switched_ = true;
}

void MaterialSwitcher::restore() {
    if (!switched_) return;
    switched_ = false;
    for (const auto& handle : switchList)
        if (MaterialSwitch* s = handle.get()) s->goHigh();
}

void Foggy::onPreRender() {
    previousFogState_ = engine::RenderSettings::fog;
    engine::RenderSettings::fog = enableFog_;
    forced_ = true;
}

void Foggy::restore() {
    // Without this test, disabling the component outside a render would overwrite the scene's fog
    // with an old saved value.
    if (!forced_) return;
    forced_ = false;
    engine::RenderSettings::fog = previousFogState_;
}

void KSwitch::update() {
    if (doSwich) engine::Object::destroyImmediate(gameObject());
}
