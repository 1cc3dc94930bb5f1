#pragma once
// ScreenQuad: one quad over the whole viewport of the camera being drawn,
// through the orthographic projection of the unit square (corners (0, 0),
// (1, 0), (1, 1), (0, 1), uv the same), drawn with a material's shader and
// properties. Meant for a camera's post-render hook, when that camera's
// image is finished: full-screen overlays such as a negative or a flash.
// Outside a camera's hooks it covers the whole screen.
//
// The quad goes straight to the backend: the GL backends draw it over what
// the target holds; the headless one records it (lastScreenQuads). The
// camera's own matrices are not touched, so nothing needs restoring.

#include "engine/render/material.h"

namespace engine {

class ScreenQuad {
public:
    // False (nothing drawn) without a material or a renderer.
    static bool draw(const MaterialPtr& material);
};

}  // namespace engine
