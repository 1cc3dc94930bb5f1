#pragma once
// Turns the widget trees into overlay quads: every enabled root's active
// widgets, by panel depth, then widget depth, then tree order, transformed
// from their local space to screen pixels, tinted by the alpha of the tree
// above them and cut by their clipping panels' scissor rectangles. Widgets
// keep their local geometry between frames; only the transform is redone.
// Runs headless too: the batch is the draw data, whatever backend draws it.

#include "engine/render/gui_batch.h"

namespace engine {

class UIRoot;

struct UIDrawStats {
    int widgets = 0;  // widgets that produced quads
    int quads = 0;    // triangles / 2
    int batches = 0;  // commands added to the batch
};

class UIDrawBuilder {
public:
    // Appends every enabled root (in the order they were enabled).
    static UIDrawStats build(GuiBatch& batch);
    static UIDrawStats build(UIRoot& root, GuiBatch& batch);
};

}  // namespace engine
