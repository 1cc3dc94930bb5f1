#pragma once
// Layout pieces of the publisher services on the widget root: the
// cross-promotion advert views the menus carry and the toast line above
// every panel.

#include <string>

namespace engine {
class GameObject;
}

// A view of the advert at `offset` of feed 0's slot `slot`: an empty,
// clickable texture of w x h virtual pixels at (x, y) that shows the advert
// image once it is ready.
engine::GameObject* crossPromotionView(const std::string& name, engine::GameObject* parent, int slot, int offset,
                                       float w, float h, float x, float y, int depth);

// The toast line, a panel of its own on the root, drawn above every other.
engine::GameObject* buildToastLine(engine::GameObject* uiRoot);

// Panel depth of the toast line. The order from the top: toast line,
// advert stand-in, click lock, quit dialog, reward prompt, every other panel.
inline constexpr int kToastPanelDepth = 1000;
