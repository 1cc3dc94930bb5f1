/*
 * Makes menu widgets in layers, where a larger piece is a smaller one with settings added. Sprites
 * grow into sliced boxes, and boxes into captioned buttons, icon buttons and backdrops; labels
 * grow into wrapping text blocks. New widgets are placed relative to their parent, and pin can
 * then tie one to the screen instead, which region does for an empty holder. Sprites and star
 * labels ask for the menus atlas as they are made, and buildFrontEndScreens builds it ahead of the
 * screens.
 */
#include "content/src/menus/screen_parts.h"

#include "content/src/menus/menu_atlas.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_sprite.h"
#include "menus/quib_button.h"

namespace screen_parts {

engine::UISprite* sprite(const std::string& name, engine::GameObject* parent, const std::string& spriteName,
                         const widgets::Place& at, engine::Color color) {
    engine::GameObject* object = widgets::node(name, parent);
    object->transform()->setLocalPosition({at.x, at.y, 0});
    auto* s = object->addComponent<engine::UISprite>();
    s->setAtlas(menu_atlas::atlas());
    s->setSpriteName(spriteName);
    s->setColor(color);
    s->setDimensions(at.w, at.h);
    s->setDepth(at.depth);
    return s;
}

engine::UISprite* box(const std::string& name, engine::GameObject* parent, engine::Color color, const widgets::Place& at) {
    engine::UISprite* s = sprite(name, parent, menu_atlas::kBox, at, color);
    // Slicing keeps the rounded corners at their own size and stretches the parts between, so one
    // picture serves large and small boxes.
    s->setType(engine::UISpriteType::Sliced);
    return s;
}

engine::GameObject* actionButton(const std::string& name, const std::string& action, engine::GameObject* parent,
                                 const std::string& caption, const widgets::Place& at, engine::Color color) {
    engine::GameObject* object = box(name, parent, color, at)->gameObject();
    object->addComponent<engine::UIButton>();
    object->addComponent<QuibButton>()->myString = action;
    // A 64-high button gets size 28 and a 56-high one 22; a height of exactly 60 still takes the
    // larger text.
    const int size = at.h >= 60 ? 28 : 22;
    widgets::label("caption", object, "[FFFFFF]" + caption + "[-]", size, {.depth = at.depth + 1});
    return object;
}

engine::GameObject* iconButton(const std::string& name, const std::string& action, engine::GameObject* parent,
                               const std::string& spriteName, const widgets::Place& at, engine::Color color) {
    engine::GameObject* object = box(name, parent, color, at)->gameObject();
    object->addComponent<engine::UIButton>();
    object->addComponent<QuibButton>()->myString = action;
    // The shorter side decides, so the icon stays square and inside the box: 200 by 60 gives 42 by
    // 42.
    const float icon = std::min(at.w, at.h) * 0.7f;
    sprite("icon", object, spriteName, {.w = icon, .h = icon, .depth = at.depth + 1});
    return object;
}

engine::UILabel* starLabel(const std::string& name, engine::GameObject* parent, const std::string& text, int size,
                           const widgets::Place& at) {
    engine::UILabel* l = widgets::label(name, parent, text, size, at);
    l->setSymbols(menu_atlas::symbols());
    return l;
}

engine::UILabel* textBlock(const std::string& name, engine::GameObject* parent, const std::string& text, int size,
                           const widgets::Place& at) {
    engine::UILabel* l = starLabel(name, parent, text, size, at);
    l->setOverflow(engine::UILabelOverflow::ResizeHeight);
    l->setWidth(at.w);
    return l;
}

engine::UISprite* backdrop(const std::string& name, engine::GameObject* parent, engine::GameObject* uiRoot,
                           engine::Color color) {
    engine::UISprite* s = box(name, parent, color, {.w = 1280, .h = 720});
    // Stretched corner to corner, the rounded corners sit past the screen's edge.
    if (uiRoot) s->setAnchor(uiRoot, {.left = {0, -24}, .bottom = {0, -24}, .right = {1, 24}, .top = {1, 24}});
    return s;
}

void pin(engine::GameObject* widgetObject, engine::GameObject* uiRoot, Edge edge, const widgets::Place& at) {
    // The lookup is by the base type, so sprites and bare widgets both qualify; a null object or
    // one without a widget is left as it is.
    auto* w = widgetObject ? widgetObject->getComponent<engine::UIWidget>() : nullptr;
    if (!w) return;
    w->setDimensions(at.w, at.h);
    if (!uiRoot) {
        widgetObject->transform()->setLocalPosition({at.x, at.y, 0});
        return;
    }
    // Opposite sides share one fraction of the root, so the size stays fixed while the screen
    // changes. With the edge at (0, 1), x 110, y -104 and 180 by 56, the sides lie 20 and 200 from
    // the left and 132 and 76 below the top.
    w->setAnchor(uiRoot, {.left = {edge.x, at.x - at.w * 0.5f},
                          .bottom = {edge.y, at.y - at.h * 0.5f},
                          .right = {edge.x, at.x + at.w * 0.5f},
                          .top = {edge.y, at.y + at.h * 0.5f}});
}

engine::GameObject* region(const std::string& name, engine::GameObject* parent, engine::GameObject* uiRoot, Edge edge,
                           const widgets::Place& at) {
    engine::GameObject* object = widgets::node(name, parent);
    // Draws nothing, but pin returns early on an object that has no widget.
    object->addComponent<engine::UIWidget>();
    pin(object, uiRoot, edge, at);
    return object;
}

}  // namespace screen_parts
