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

// Where a widget sits, by name: its centre about the parent's origin, its size
// and its depth within the panel, in virtual pixels. Unnamed fields are 0 (a
// label's size follows its text).
struct Place {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    int depth = 0;
};

// An empty object on the UI layer.
engine::GameObject* node(const std::string& name, engine::GameObject* parent);
// A panel object (its own depth band) on the UI layer.
engine::GameObject* panel(const std::string& name, engine::GameObject* parent, int depth);
// A plain coloured rectangle of w × h virtual pixels at (x, y).
engine::UITexture* rect(const std::string& name, engine::GameObject* parent, engine::Color color, float w, float h,
                        float x, float y, int depth);
engine::UITexture* rect(const std::string& name, engine::GameObject* parent, engine::Color color, const Place& at);
// A label that grows to its text.
engine::UILabel* label(const std::string& name, engine::GameObject* parent, const std::string& text, int size,
                       float x, float y, int depth);
engine::UILabel* label(const std::string& name, engine::GameObject* parent, const std::string& text, int size,
                       const Place& at);

}  // namespace widgets
