#pragma once
// Small builders for the widget layouts of the content's panels and menus:
// every widget object sits on the UI layer under its parent.

#include <string>

#include "engine/math/color.h"

namespace engine {
class GameObject;
class UILabel;
class UITexture;
}  // namespace engine

namespace widgets {

inline constexpr int kUiLayer = 5;

// An empty object on the UI layer.
engine::GameObject* node(const std::string& name, engine::GameObject* parent);
// A panel object (its own depth band) on the UI layer.
engine::GameObject* panel(const std::string& name, engine::GameObject* parent, int depth);
// A plain coloured rectangle of w × h virtual pixels at (x, y).
engine::UITexture* rect(const std::string& name, engine::GameObject* parent, engine::Color color, float w, float h,
                        float x, float y, int depth);
// A label that grows to its text.
engine::UILabel* label(const std::string& name, engine::GameObject* parent, const std::string& text, int size,
                       float x, float y, int depth);

}  // namespace widgets
