#pragma once
// Building blocks of the front-end screens' layouts: sprites of the "menus"
// atlas, rounded boxes, and buttons whose press sends an action string to
// their screen (QuibButton), all placed by named fields (widgets::Place).

#include <string>

#include "content/src/widget_builders.h"
#include "engine/math/color.h"
#include "engine/ui/ui_widget.h"

namespace engine {
class GameObject;
class UILabel;
class UISprite;
}  // namespace engine
class QuibButton;

namespace screen_parts {

// The screens' palette.
inline const engine::Color kShade{0.02f, 0.03f, 0.06f, 0.78f};
inline const engine::Color kCard{0.1f, 0.12f, 0.18f, 0.92f};
inline const engine::Color kAction{0.2f, 0.45f, 0.85f, 1.0f};
inline const engine::Color kGo{0.2f, 0.65f, 0.3f, 1.0f};
inline const engine::Color kQuiet{0.3f, 0.33f, 0.4f, 1.0f};
inline const engine::Color kWarm{0.85f, 0.5f, 0.15f, 1.0f};

// A sprite of the menus atlas, its pixel art stretched over the place.
engine::UISprite* sprite(const std::string& name, engine::GameObject* parent, const std::string& spriteName,
                         const widgets::Place& at, engine::Color color = engine::Color::white);
// A rounded box (nine-sliced) in a colour.
engine::UISprite* box(const std::string& name, engine::GameObject* parent, engine::Color color, const widgets::Place& at);
// A button sending `action` to its screen, with a caption; object named `name`.
engine::GameObject* actionButton(const std::string& name, const std::string& action, engine::GameObject* parent,
                                 const std::string& caption, const widgets::Place& at, engine::Color color = kAction);
// A button showing an atlas sprite instead of a caption.
engine::GameObject* iconButton(const std::string& name, const std::string& action, engine::GameObject* parent,
                               const std::string& spriteName, const widgets::Place& at, engine::Color color = kAction);
// A label that draws ":star:" and ":nostar:" as pictures.
engine::UILabel* starLabel(const std::string& name, engine::GameObject* parent, const std::string& text, int size,
                           const widgets::Place& at);
// A label of a fixed width whose lines wrap and whose height follows them.
engine::UILabel* textBlock(const std::string& name, engine::GameObject* parent, const std::string& text, int size,
                           const widgets::Place& at);
// A screen-wide backdrop that follows the screen's edges.
engine::UISprite* backdrop(const std::string& name, engine::GameObject* parent, engine::GameObject* uiRoot,
                           engine::Color color);
// A point of the screen by its edges: (0, 0) bottom-left, (0.5, 0.5) the centre, (1, 1) top-right.
struct Edge {
    float x = 0.5f;
    float y = 0.5f;
};
// Anchors a widget's object to the root so that its rectangle `at` (centre
// and size) is measured from that point of the screen, at any aspect.
void pin(engine::GameObject* widgetObject, engine::GameObject* uiRoot, Edge edge, const widgets::Place& at);
// An invisible rectangle pinned so to the screen, to hold a group of widgets.
engine::GameObject* region(const std::string& name, engine::GameObject* parent, engine::GameObject* uiRoot, Edge edge,
                           const widgets::Place& at);

}  // namespace screen_parts
