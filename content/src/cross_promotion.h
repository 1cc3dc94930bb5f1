#pragma once
// Layout pieces of the publisher services on the widget root: the
// cross-promotion advert views the menus carry and the toast line above
// every panel.

#include <string>

#include "content/src/widget_builders.h"

namespace engine {
class GameObject;
}

// A view of the advert at `offset` of feed 0's slot `slot`: an empty,
// clickable texture placed at `at` that shows the advert image once it is ready.
engine::GameObject* crossPromotionView(const std::string& name, engine::GameObject* parent, int slot, int offset,
                                       const widgets::Place& at);

// The toast line, a panel of its own on the root, drawn above every other
// (PanelDepth::toastLine).
engine::GameObject* buildToastLine(engine::GameObject* uiRoot);
