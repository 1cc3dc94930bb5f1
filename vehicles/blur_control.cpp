#include "vehicles/blur_control.h"

#include <algorithm>

#include "engine/core/format.h"
#include "engine/math/rect.h"
#include "engine/platform/input.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/ui/gui.h"

using engine::Input;
using engine::KeyCode;

namespace {
constexpr float kMaxBlur = 20.0f;
constexpr int kHelpFontSize = 10;
}  // namespace

void BlurControl::apply() {
    if (auto* renderer = getComponent<engine::Renderer>())
        if (engine::MaterialPtr material = renderer->material()) material->setFloat("_blurSizeXY", value);
}

void BlurControl::start() {
    value = 0.0f;
    apply();
}

void BlurControl::update() {
    // The help line names the arrows; W and S do the same.
    const float dt = engine::Time::deltaTime();
    if (Input::getKey(KeyCode::UpArrow) || Input::getKey(KeyCode::W)) {
        value = std::min(value + dt, kMaxBlur);
        apply();
    } else if (Input::getKey(KeyCode::DownArrow) || Input::getKey(KeyCode::S)) {
        value = std::max(value - dt, 0.0f);
        apply();
    }
}

void BlurControl::onGui() {
    // Three lines in a 200 x 50 box: at the skin's own size the first wraps
    // and the value falls out of the bottom, so this box uses a smaller one.
    engine::GuiStyle& style = engine::Gui::skin().textArea;
    const int size = style.fontSize;
    style.fontSize = kHelpFontSize;
    engine::Gui::textArea(engine::Rect(10, 10, 200, 50),
                          "Press the 'Up' and 'Down' arrows \nto interact with the blur plane\nCurrent value: " +
                              engine::toString(value));
    style.fontSize = size;
}
