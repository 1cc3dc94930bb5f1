/*
 * Tests start from a reset engine with cleared static state and end the same way, so what one test
 * builds does not reach the next. A test makes a root, hangs widgets under its game object, may
 * step frames, then calls buildBatch to turn the tree into vertices that boundsOf can measure. The
 * helpers create objects in one process-wide engine, so SetUp has to finish before they are used.
 */
#pragma once
// Shared by the widget tests: a clean engine with the headless platform and
// the UI system, a 1280 x 720 screen, and helpers to build widget trees and
// to read the overlay draw data they produce.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/input.h"
#include "engine/platform/platform_system.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/gui_batch.h"
#include "engine/render/render_system.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_atlas.h"
#include "engine/ui/ui_draw_builder.h"
#include "engine/ui/ui_panel.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_widget.h"

namespace ui_test {

// Runs on both sides of a test, because a screen size, an injected mouse button or a camera held
// in statics would otherwise carry over.
inline void resetStatics() {
    engine::Input::resetStatics();
    engine::Screen::resetStatics();
    engine::Camera::resetStatics();
    engine::RenderSystem::resetStatics();
    engine::UISystem::resetStatics();
}

class UITest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::resetForTests();
        resetStatics();
        engine::Log::setConsoleOutput(false);
        // Comes after resetStatics, which also resets Screen; set earlier, the size would not be
        // sure to last.
        engine::Screen::setSize(1280, 720);
        engine::Engine::addSystem(std::make_unique<engine::HeadlessPlatformSystem>());
        // The engine takes ownership and hands back a base pointer, so ui is only borrowed and
        // must not be used once TearDown has reset the engine. The cast holds because the object
        // passed in is a UISystem.
        ui = static_cast<engine::UISystem*>(engine::Engine::addSystem(std::make_unique<engine::UISystem>()));
    }
    void TearDown() override {
        engine::Engine::resetForTests();
        resetStatics();
        engine::Log::setConsoleOutput(true);
    }

    static void frame(float dt = 1.0f / 60.0f) { engine::Engine::runFrame(dt); }

    // With manualHeight equal to the screen's 720 pixels, one UI unit is one pixel, so local x 100
    // under the root is drawn at 640 + 100 = 740.
    engine::UIRoot* makeRoot(int manualHeight = 720, const std::string& name = "UI Root") {
        engine::GameObject* go = engine::GameObject::create(name);
        auto* root = go->addComponent<engine::UIRoot>();
        root->manualHeight = manualHeight;
        return root;
    }

    template <class T>
    T* addWidget(engine::GameObject* parent, const std::string& name, float w, float h,
                 engine::Vector3 pos = engine::Vector3::zero) {
        engine::GameObject* go = engine::GameObject::create(name, parent->transform());
        go->transform()->setLocalPosition(pos);
        T* widget = go->addComponent<T>();
        widget->setDimensions(w, h);
        return widget;
    }

    // The overlay quads the widget trees make at the current screen size.
    engine::GuiBatch buildBatch() {
        engine::GuiBatch batch;
        batch.begin(engine::Screen::width(), engine::Screen::height());
        engine::UIDrawBuilder::build(batch);
        return batch;
    }

    // A small atlas: a white square, a 9-slice frame and a red bar.
    static engine::UIAtlasPtr testAtlas() {
        using namespace engine;
        std::vector<UISpriteImage> images;
        images.push_back(UISpriteImage::solid("white", 8, 8, Color32(255, 255, 255, 255)));
        UISpriteImage frame = UISpriteImage::solid("frame", 32, 32, Color32(40, 40, 200, 255));
        // Fills columns and rows 4 to 27, leaving a ring 4 pixels wide (32 - 28 = 4 on the far
        // side) that matches the borders set below.
        for (int y = 4; y < 28; ++y)
            for (int x = 4; x < 28; ++x) frame.pixels[y * 32 + x] = Color32(220, 220, 255, 255);
        frame.borderLeft = frame.borderRight = frame.borderTop = frame.borderBottom = 4;
        images.push_back(frame);
        images.push_back(UISpriteImage::solid("bar", 16, 4, Color32(230, 40, 40, 255)));
        return UIAtlas::build(std::move(images), "test");
    }

    engine::UISystem* ui = nullptr;
};

// The screen-pixel bounds (top-left origin) of a batch's vertices in [first, last).
struct Bounds2D {
    // Starts inside out so the first vertex replaces all four values; a range with no vertices
    // leaves x0 greater than x1.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};
inline Bounds2D boundsOf(const engine::GuiBatch& b, size_t first = 0, size_t last = SIZE_MAX) {
    Bounds2D r;
    // Clamping lets the default SIZE_MAX stand for "to the end".
    last = std::min(last, b.vertices().size());
    for (size_t i = first; i < last; ++i) {
        const auto& p = b.vertices()[i].position;
        r.x0 = std::min(r.x0, p.x);
        r.y0 = std::min(r.y0, p.y);
        r.x1 = std::max(r.x1, p.x);
        r.y1 = std::max(r.y1, p.y);
    }
    return r;
}

}  // namespace ui_test
