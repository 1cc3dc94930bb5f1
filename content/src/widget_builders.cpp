/*
 * Creates widget objects for the content's screens. The panel, rectangle and label builders all
 * start from node(), which parents the object and puts it on the UI layer, then add one component
 * and set it up. They return the new object or component so that callers can anchor it or attach
 * more.
 */
#include "content/src/widget_builders.h"

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_panel.h"
#include "engine/ui/ui_texture.h"

namespace widgets {

// `parent` must not be null: its transform is read straight away.
engine::GameObject* node(const std::string& name, engine::GameObject* parent) {
    engine::GameObject* object = engine::GameObject::create(name, parent->transform());
    object->setLayer(kUiLayer);
    return object;
}

engine::GameObject* panel(const std::string& name, engine::GameObject* parent, int depth) {
    engine::GameObject* object = node(name, parent);
    object->addComponent<engine::UIPanel>()->setDepth(depth);
    return object;
}

// The position is local to the parent, so a child moves along with it.
engine::UITexture* rect(const std::string& name, engine::GameObject* parent, engine::Color color, float w, float h,
                        float x, float y, int depth) {
    engine::GameObject* object = node(name, parent);
    object->transform()->setLocalPosition({x, y, 0});
    auto* tex = object->addComponent<engine::UITexture>();
    tex->setColor(color);
    tex->setDimensions(w, h);
    tex->setDepth(depth);
    return tex;
}

// Forwards to the overload above, so both forms give the same result.
engine::UITexture* rect(const std::string& name, engine::GameObject* parent, engine::Color color, const Place& at) {
    return rect(name, parent, color, at.w, at.h, at.x, at.y, at.depth);
}

// The label takes no width or height because ResizeFreely lets the text decide its size.
engine::UILabel* label(const std::string& name, engine::GameObject* parent, const std::string& text, int size,
                       float x, float y, int depth) {
    engine::GameObject* object = node(name, parent);
    object->transform()->setLocalPosition({x, y, 0});
    auto* l = object->addComponent<engine::UILabel>();
    l->setText(text);
    l->setFontSize(size);
    l->setOverflow(engine::UILabelOverflow::ResizeFreely);
    l->setDepth(depth);
    return l;
}

// The w and h of `at` are ignored here.
engine::UILabel* label(const std::string& name, engine::GameObject* parent, const std::string& text, int size,
                       const Place& at) {
    return label(name, parent, text, size, at.x, at.y, at.depth);
}

}  // namespace widgets
